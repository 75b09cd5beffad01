#pragma once

#include <QByteArray>
#include <QtEndian>

// Bytes that pass for Flash movies by their headers: what the movie store checks.
namespace MovieBytes {

// An uncompressed movie of size bytes, its body filled from seed.
inline QByteArray fws(qsizetype size, int seed = 0)
{
    QByteArray movie(size, '\0');
    movie[0] = 'F';
    movie[1] = 'W';
    movie[2] = 'S';
    movie[3] = 10;
    qToLittleEndian<quint32>(quint32(size), movie.data() + 4);
    for (qsizetype i = 8; i < size; ++i)
        movie[i] = char((i * 31 + seed * 7919) >> 3);
    return movie;
}

// The same movie compressed: the 8-byte header, then the zlib stream of the rest.
inline QByteArray cws(const QByteArray &plain)
{
    QByteArray movie = plain.left(8);
    movie[0] = 'C';
    movie += qCompress(plain.mid(8)).mid(4);
    return movie;
}

} // namespace MovieBytes

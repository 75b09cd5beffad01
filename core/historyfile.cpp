#include "core/historyfile.h"

#include "core/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Stands in for the ANSI code page of a simplified-Chinese Windows system.
// Qt's ICU-backed GBK is that code page's own table (windows-936), down to
// 0x80 for the euro sign, and flags every character it cannot hold.
constexpr char CodePage[] = "GBK";

// Stateless: every call converts a whole piece, so nothing is held back for
// a next one (a UTF-16 file of odd length ends in a replacement character).
// ConvertInitialBom: the mark is handled by hand, so a U+FEFF after it is text.
constexpr QStringConverter::Flags Flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

struct Mark
{
    const char *bytes;
    QStringConverter::Encoding encoding;
};

// Checked in this order: FF FE 00 00 is UTF-16 LE here, not UTF-32.
constexpr Mark Marks[] = {
    {"\xFF\xFE", QStringConverter::Utf16LE},
    {"\xFE\xFF", QStringConverter::Utf16BE},
    {Utf8Mark, QStringConverter::Utf8},
};

void requireCodePage(const QStringConverter &converter)
{
    if (!converter.isValid())
        throw Error(QCoreApplication::translate(
            "HistoryFile", "This system cannot convert text to or from GBK, the encoding of the history file."));
}

// what: marked for translation.
QString fileError(const char *what, const QString &path, const QString &reason)
{
    return QStringLiteral("%1 \"%2\". %3")
        .arg(QCoreApplication::translate("HistoryFile", what), QDir::toNativeSeparators(path), reason);
}

// Qt's UTF-16 decoder passes unpaired surrogates through, and no encoding can write them back:
// they read as U+FFFD, as invalid sequences in the other encodings do, and a save writes back
// what was read.
void replaceUnpairedSurrogates(QString &text)
{
    QChar *c = text.data();
    const QChar *end = c + text.size();
    for (; c != end; ++c) {
        if (c->isHighSurrogate() && c + 1 != end && (c + 1)->isLowSurrogate())
            ++c;
        else if (c->isSurrogate())
            *c = QChar::ReplacementCharacter;
    }
}

QString decodeText(QByteArrayView bytes)
{
    for (const Mark &mark : Marks) {
        if (bytes.startsWith(mark.bytes)) {
            QStringDecoder decoder(mark.encoding, Flags);
            QString text = decoder.decode(bytes.sliced(qsizetype(std::strlen(mark.bytes))));
            if (mark.encoding != QStringConverter::Utf8)
                replaceUnpairedSurrogates(text);
            return text;
        }
    }
    QStringDecoder decoder(CodePage, Flags);
    requireCodePage(decoder);
    return decoder.decode(bytes);
}

QStringList splitLines(QStringView text)
{
    const qsizetype nul = text.indexOf(u'\0');
    if (nul >= 0)
        text.truncate(nul);

    QStringList entries;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        entries.append(text.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        entries.append(text.sliced(start).toString());
    return entries;
}

// Each entry followed by CR LF, after the mark. The encoder's hasError()
// then tells whether every character could be represented.
QByteArray encodeLines(QStringEncoder &encoder, const QStringList &entries, qsizetype length, QByteArrayView mark)
{
    QByteArray bytes(mark.size() + encoder.requiredSpace(length), Qt::Uninitialized);
    char *end = std::copy(mark.begin(), mark.end(), bytes.data());
    for (const QString &entry : entries) {
        end = encoder.appendToBuffer(end, entry);
        *end++ = '\r';
        *end++ = '\n';
    }
    bytes.truncate(end - bytes.constData());
    return bytes;
}

// Qt reports a short write (a disk that fills up part way) without a reason; writing the rest
// again fails at once and records the system's reason for the message.
bool writeAll(QFileDevice &file, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool syncToDisk(QFile &file)
{
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

void (*inPlaceStepHook)(HistoryFile::InPlaceStep) = nullptr;

void reached(HistoryFile::InPlaceStep step)
{
    if (inPlaceStepHook)
        inPlaceStepHook(step);
}

// Writes over the old bytes from the start, then cuts the file to size and syncs it, so that a
// process that dies part way never leaves the file empty: before the write has returned it holds
// the old history, or the new one's head over the old one's tail; after, the new history whole.
// Over a longer file a NUL follows the new bytes, where reading stops until the cut is made.
void saveInPlace(QFile &file, const QString &path, const QByteArray &bytes)
{
    reached(HistoryFile::InPlaceStep::Opened);
    const bool longer = file.size() > bytes.size();
    if (!writeAll(file, longer ? bytes + '\0' : bytes) || !file.flush())
        throw Error(fileError(QT_TRANSLATE_NOOP("HistoryFile", "Cannot write file"), path, file.errorString()));
    reached(HistoryFile::InPlaceStep::Written);
    if (longer && !file.resize(bytes.size()))
        throw Error(fileError(QT_TRANSLATE_NOOP("HistoryFile", "Cannot write file"), path, file.errorString()));
    reached(HistoryFile::InPlaceStep::Resized);
    if (!syncToDisk(file))
        throw Error(fileError(QT_TRANSLATE_NOOP("HistoryFile", "Cannot write file"), path, QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

namespace HistoryFile {

QStringList decode(const QByteArray &bytes)
{
    return splitLines(decodeText(bytes));
}

QByteArray encode(const QStringList &entries)
{
    if (entries.isEmpty())
        return {};

    qsizetype length = 0;
    for (const QString &entry : entries)
        length += entry.size() + 2;

    QStringEncoder codePage(CodePage, Flags);
    requireCodePage(codePage);
    QByteArray bytes = encodeLines(codePage, entries, length, {});
    if (!codePage.hasError())
        return bytes;
    // The code page would write "?" for the character and lose it for good.
    QStringEncoder utf8(QStringConverter::Utf8, Flags);
    return encodeLines(utf8, entries, length, Utf8Mark);
}

QStringList load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists())
            return {};
        throw Error(fileError(QT_TRANSLATE_NOOP("HistoryFile", "Cannot open file"), path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(fileError(QT_TRANSLATE_NOOP("HistoryFile", "Cannot read file"), path, file.errorString()));
    return decode(bytes);
}

void save(const QString &path, const QStringList &entries)
{
    const QByteArray bytes = encode(entries);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        if (!writeAll(file, bytes) || !file.commit())
            throw Error(fileError(QT_TRANSLATE_NOOP("HistoryFile", "Cannot create file"), path, file.errorString()));
        return;
    }
    // The folder refuses the temporary file, as a program folder does where only this file was
    // made writable. Whether it does is found by trying, since root ignores permission bits.
    // QSaveFile's own direct-write fallback is not enough: it exists on Unix only and reacts to
    // EACCES alone, not to EPERM (an immutable folder) or the other ways a folder refuses.
    if (!QFile::exists(path))
        throw Error(fileError(QT_TRANSLATE_NOOP("HistoryFile", "Cannot create file"), path, file.errorString()));
    // Read and write: write-only would truncate the file as it opens.
    QFile existing(path);
    if (!existing.open(QIODevice::ReadWrite))
        throw Error(fileError(QT_TRANSLATE_NOOP("HistoryFile", "Cannot create file"), path, existing.errorString()));
    saveInPlace(existing, path, bytes);
}

void setInPlaceStepHook(void (*hook)(InPlaceStep step))
{
    inPlaceStepHook = hook;
}

QString pathBeside(const QString &executableDir)
{
    return QDir(executableDir).filePath(QStringLiteral("listview.dat"));
}

QString location(const QString &executableDir, const QString &appDataDir)
{
    const QString path = pathBeside(executableDir);
    // The same kind of temporary file that save() writes first.
    QTemporaryFile probe(path + QStringLiteral(".XXXXXX"));
    if (probe.open())
        return executableDir;
    // Append leaves the file as it is.
    QFile existing(path);
    if (existing.exists() && existing.open(QIODevice::WriteOnly | QIODevice::Append))
        return executableDir;
    return appDataDir;
}

} // namespace HistoryFile

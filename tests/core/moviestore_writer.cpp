// moviestore_writer <folder>: keeps movies in a movie store beside a local store in folder until
// killed, under a cap of a few movies so that puts evict too. After each put it prints "put <n>".

#include "moviebytes.h"

#include "core/error.h"
#include "core/localstore.h"
#include "core/moviestore.h"

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: moviestore_writer <folder>\n", stderr);
        return 2;
    }
    const QString storePath = LocalStore::pathIn(QString::fromLocal8Bit(argv[1]));
    LocalStore store(storePath);
    MovieStore movies(store, MovieStore::folderBeside(storePath));
    constexpr qsizetype Size = 2 * 1024 * 1024;
    movies.setCap(4 * Size);
    std::puts("ready");
    std::fflush(stdout);
    try {
        for (int n = 0;; ++n) {
            movies.played(u"http://127.0.0.1/%1.swf"_s.arg(n % 12), u"动画%1"_s.arg(n % 12));
            movies.put({u"http://127.0.0.1/%1.swf"_s.arg(n % 12), MovieBytes::fws(Size, n), Size, {}, {}});
            std::printf("put %d\n", n);
            std::fflush(stdout);
        }
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

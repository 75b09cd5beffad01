// localstore_writer <path>: opens the store and writes until killed, each round a setting, a
// position and a watched second, each in its own transaction. After each commit it prints what
// it committed: "s <counter>", "p <frame> <title>", "w". The counter goes on from the one in the
// store; the frame is the counter, the titles take turns among more than the store keeps.

#include "core/error.h"
#include "core/localstore.h"

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: localstore_writer <path>\n", stderr);
        return 2;
    }
    LocalStore store(QString::fromLocal8Bit(argv[1]));
    const QString notice = store.takeNotice();
    if (!notice.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(notice));
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    try {
        for (int counter = store.setting(u"counter"_s, 0).toInt() + 1;; ++counter) {
            store.setSetting(u"counter"_s, counter);
            std::printf("s %d\n", counter);
            std::fflush(stdout);
            const QString title = u"动画%1"_s.arg(counter % (LocalStore::MaxPositions + 200));
            store.keepPosition(title, counter);
            std::printf("p %d %s\n", counter, title.toUtf8().constData());
            std::fflush(stdout);
            store.addWatchedSeconds(u"动画"_s, QDate(2026, 12, 13), 1);
            std::puts("w");
            std::fflush(stdout);
        }
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

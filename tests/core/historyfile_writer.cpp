// historyfile_writer <path> <first> <saves> [<step>]: saves big history <first> (0 or 1),
// then the other, and so on, <saves> times in all or, with 0, until killed. With a step
// (opened, written or resized), an in-place save prints "stopped" there and waits to be killed.

#include "bighistory.h"

#include "core/error.h"
#include "core/historyfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <unistd.h>

namespace {

HistoryFile::InPlaceStep stopAt;

void stopHere(HistoryFile::InPlaceStep step)
{
    if (step != stopAt)
        return;
    std::puts("stopped");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4 && argc != 5) {
        std::fputs("usage: historyfile_writer <path> <first history, 0 or 1> <saves, 0 for no end> "
                   "[opened|written|resized]\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const long first = std::strtol(argv[2], nullptr, 10) == 0 ? 0 : 1;
    const long saves = std::strtol(argv[3], nullptr, 10);
    const QStringList histories[] = {bigHistory(0), bigHistory(1)};
    if (argc == 5) {
        const char *names[] = {"opened", "written", "resized"};
        const auto *name = std::find_if(std::begin(names), std::end(names), [&](const char *n) { return std::strcmp(n, argv[4]) == 0; });
        if (name == std::end(names)) {
            std::fprintf(stderr, "unknown step %s\n", argv[4]);
            return 2;
        }
        stopAt = HistoryFile::InPlaceStep(name - std::begin(names));
        HistoryFile::setInPlaceStepHook(stopHere);
    }

    std::puts("ready");
    std::fflush(stdout);
    try {
        for (long round = 0; saves == 0 || round < saves; ++round)
            HistoryFile::save(path, histories[(first + round) % 2]);
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

// Both windows on the test doubles, shown on a real display for a screen reader's walk
// (a11ywalk.py): the groups of the tree opened, a history of HistoryRows titles read from its
// file, a playlist of PlaylistRows titles with one of them selected, the player shown. Prints
// "ready" once the windows are up and runs until it is ended.
#include "forms/formfixture.h"
#include "app/application.h"
#include "core/titlelistmodel.h"
#include "forms/main/titlelist.h"
#include "forms/main/titlelistview.h"

#include <QFile>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {

constexpr int HistoryRows = 2000;
constexpr int PlaylistRows = 100000;
constexpr int SelectedRow = 5;

QStringList numbered(const QString &pattern, int count)
{
    QStringList titles;
    titles.reserve(count);
    for (int i = 0; i < count; ++i)
        titles.append(pattern.arg(i));
    return titles;
}

} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    QFile skin(QStringLiteral(":/skin/neonnight.qss"));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));

    QTemporaryDir folder;
    QFile history(folder.filePath(QStringLiteral("listview.dat")));
    if (!history.open(QIODevice::WriteOnly))
        return 1;
    history.write("\xEF\xBB\xBF");
    history.write(numbered(QStringLiteral("看过的儿歌 %1"), HistoryRows).join(QStringLiteral("\r\n")).toUtf8());
    history.close();

    FormFixture f(folder.path());
    f.find<QTreeView>("sTreeView1")->expandAll();
    auto *playlist = f.find<TitleListView>("sListBox4");
    playlist->titles()->setTitles(numbered(QStringLiteral("播放列表的儿歌 %1"), PlaylistRows));
    TitleList::select(playlist, SelectedRow);
    f.mainform->show();
    f.showform->show();
    QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return app.exec();
}

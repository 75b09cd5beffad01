// The packed title store and the two models the title lists show, driven
// without a window; QAbstractItemModelTester checks every change the views see.
#include "core/error.h"
#include "core/titlelistmodel.h"
#include "core/titlestore.h"
#include "core/titletreemodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Checks TitleStore edits on small lists, the limits of checkRoom, and both title models with
// 100,000 rows under QAbstractItemModelTester.
class tst_TitleModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row builds a store from before, applies one operation at index at with title, and
    // expects after.
    void store_data();
    void store();
    void storeRefusesWhatItCannotAddress();
    void listAtScale();
    void treeAtScale();
};

namespace {

// In the scale tests, index Many - 1 is the last generated title and Many / 2 a middle one.
constexpr int Many = 100'000;

// Substitutes each i from 0 to Many - 1 for %1, so every title differs; reserve sizes the list
// once.
QStringList many(const QString &pattern)
{
    QStringList titles;
    titles.reserve(Many);
    for (int i = 0; i < Many; ++i)
        titles.append(pattern.arg(i));
    return titles;
}

// Reads the display data of column 0 for every row under parent; the default invalid parent means
// the top level.
QStringList rows(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList result;
    for (int i = 0; i < model.rowCount(parent); ++i)
        result.append(model.index(i, 0, parent).data().toString());
    return result;
}

} // namespace

void tst_TitleModels::store_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("after");

    // The list holds an empty title in the middle, and its last title ends in an emoji that takes
    // two UTF-16 units, so character counts and positions differ.
    const QStringList abc{u"两只老虎"_s, u""_s, u"小星星 🐰"_s};
    QTest::newRow("append after an empty title") << abc << "append" << -1 << u"拔萝卜"_s << (QStringList{u"两只老虎"_s, u""_s, u"小星星 🐰"_s, u"拔萝卜"_s});
    // at is -1 for append and clear, which ignore it.
    QTest::newRow("append to nothing") << QStringList() << "append" << -1 << u"x"_s << QStringList{u"x"_s};
    QTest::newRow("replace first, longer") << abc << "replace" << 0 << u"两只老虎跑得快"_s << (QStringList{u"两只老虎跑得快"_s, u""_s, u"小星星 🐰"_s});
    QTest::newRow("replace middle, empty by text") << abc << "replace" << 1 << u"新"_s << (QStringList{u"两只老虎"_s, u"新"_s, u"小星星 🐰"_s});
    QTest::newRow("replace last, shorter") << abc << "replace" << 2 << u"星"_s << (QStringList{u"两只老虎"_s, u""_s, u"星"_s});
    // A null title reads back as an empty string, and QString treats null and empty as equal.
    QTest::newRow("replace first by nothing") << abc << "replace" << 0 << QString() << (QStringList{u""_s, u""_s, u"小星星 🐰"_s});
    QTest::newRow("remove first") << abc << "remove" << 0 << QString() << (QStringList{u""_s, u"小星星 🐰"_s});
    QTest::newRow("remove empty middle") << abc << "remove" << 1 << QString() << (QStringList{u"两只老虎"_s, u"小星星 🐰"_s});
    QTest::newRow("remove last") << abc << "remove" << 2 << QString() << (QStringList{u"两只老虎"_s, u""_s});
    QTest::newRow("remove only") << QStringList{u"x"_s} << "remove" << 0 << QString() << QStringList();
    QTest::newRow("clear") << abc << "clear" << -1 << QString() << QStringList();
}

// Each change shifts where the later titles begin; reading every title back
// shows a shift that went wrong.
void tst_TitleModels::store()
{
    QFETCH(QStringList, before);
    QFETCH(QString, operation);
    QFETCH(int, at);
    QFETCH(QString, title);
    QFETCH(QStringList, after);

    TitleStore store;
    // The whole before list goes in through the list overload of append.
    store.append(before);
    // Any other operation name falls through to clear.
    if (operation == u"append")
        store.append(title);
    else if (operation == u"replace")
        store.replace(at, title);
    else if (operation == u"remove")
        store.remove(at);
    else
        store.clear();

    // The result is read three ways (toList, count and at) so that a wrong offset shows in at
    // least one of them.
    QCOMPARE(store.toList(), after);
    QCOMPARE(store.count(), after.size());
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(store.at(i), after.at(i));
    // The store goes on working after the change.
    store.append(u"末"_s);
    QCOMPARE(store.at(store.count() - 1), u"末"_s);
}

void tst_TitleModels::storeRefusesWhatItCannotAddress()
{
    TitleStore store;
    store.append(u"两只老虎"_s);
    // Returns true only when checkRoom throws Error with exactly this message, and false when it
    // does not throw; an exception of any other type propagates out of the test.
    const auto refused = [&](qsizetype titles, qsizetype characters) {
        try {
            store.checkRoom(titles, characters);
        } catch (const Error &e) {
            return e.message() == u"Unable to insert a line";
        }
        return false;
    };
    // A character count of quint32 max is refused even when no title is added.
    QVERIFY(refused(0, qsizetype(std::numeric_limits<quint32>::max())));
    QVERIFY(refused(std::numeric_limits<int>::max(), 0));
    // With one title and four characters fewer than the refused count, checkRoom accepts.
    QVERIFY(!refused(1, qsizetype(std::numeric_limits<quint32>::max()) - 4));
    // checkRoom only checks: the refusals leave the stored title as it was.
    QCOMPARE(store.toList(), QStringList{u"两只老虎"_s});
}

// A search result's fill, then every change the list actions make, at the size
// of a big catalogue.
void tst_TitleModels::listAtScale()
{
    TitleListModel model;
    // In QtTest mode the tester turns any broken model rule during the later changes into a test
    // failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    const QStringList titles = many(u"快乐儿歌第%1集"_s);
    // setTitles fills the model with one reset rather than with row insertions, which the spy
    // counts.
    model.setTitles(titles);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(rows(model), titles);
    QCOMPARE(model.titles(), titles);
    QCOMPARE(model.index(Many - 1).data(), QVariant(titles.last()));
    // Only display data is offered, so the edit role gives an invalid QVariant.
    QVERIFY(!model.index(0).data(Qt::EditRole).isValid());

    // expected mirrors each model change with the matching QStringList call.
    QStringList expected = titles;
    model.append(u"小星星"_s);
    expected.append(u"小星星"_s);
    model.replace(1, u"两只老虎跑得快"_s);
    expected.replace(1, u"两只老虎跑得快"_s);
    model.remove(0);
    expected.removeAt(0);
    model.remove(Many / 2);
    expected.removeAt(Many / 2);
    model.remove(int(expected.size()) - 1);
    expected.removeLast();
    // Replacing one past the end and removing -1 have no mirror in expected, so the final
    // comparison needs both calls to leave the rows as they were.
    model.replace(int(expected.size()), u"越界"_s);
    model.remove(-1);
    model.append(QStringList{u"甲"_s, u"乙"_s});
    expected.append({u"甲"_s, u"乙"_s});
    QCOMPARE(rows(model), expected);

    model.clear();
    QCOMPARE(model.rowCount(), 0);
    // setTitles with an empty list on an empty model still gives zero rows.
    model.setTitles({});
    QCOMPARE(model.rowCount(), 0);
}

// The fixed groups and categories, a category filled with a big class, and a
// title that gets children of its own (a title equal to a class name).
void tst_TitleModels::treeAtScale()
{
    TitleTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // An invalid parent appends at the top level.
    model.append({}, {u"听儿歌"_s, u"儿童故事"_s});
    const QModelIndex songs = model.index(0, 0);
    model.append(songs, {u"中文儿歌"_s, u"英文儿歌"_s, u"童谣"_s});
    model.append(model.index(1, 0), {u"童话故事"_s});
    // english is the second child of songs and has no children until the titles arrive below.
    const QModelIndex english = model.index(1, 0, songs);
    QVERIFY(!model.hasChildren(english));

    const QStringList titles = many(u"快乐儿歌第%1集"_s);
    model.append(english, titles);
    QVERIFY(model.hasChildren(english));
    QCOMPARE(rows(model, english), titles);
    // Both parent links are followed back: from the last title to english, and from english to
    // songs.
    QCOMPARE(model.parent(model.index(Many - 1, 0, english)), english);
    QCOMPARE(model.parent(english), songs);
    QCOMPARE(model.caption(english), u"英文儿歌"_s);
    // Nodes are enabled and selectable but not editable.
    QCOMPARE(model.flags(english), Qt::ItemIsEnabled | Qt::ItemIsSelectable);

    // The last title gets children of its own, which makes it a fourth level of the tree.
    const QModelIndex title = model.index(Many - 1, 0, english);
    model.append(title, {u"甲"_s});
    model.append(title, {u"乙"_s});
    // Appending an empty list adds no rows, so two children remain.
    model.append(title, {});
    QCOMPARE(rows(model, title), (QStringList{u"甲"_s, u"乙"_s}));
    QCOMPARE(model.parent(model.index(1, 0, title)), title);
    QCOMPARE(model.parent(model.parent(model.index(0, 0, title))), english);
    // The neighbouring title has no children, so children belong to the node they were appended
    // to.
    QVERIFY(!model.hasChildren(model.index(Many - 2, 0, english)));

    // Later nodes keep their own children.
    model.append({}, {u"学知识"_s});
    // The new node goes after the existing top-level rows, and the earlier nodes keep their
    // children.
    QCOMPARE(rows(model), (QStringList{u"听儿歌"_s, u"儿童故事"_s, u"学知识"_s}));
    QCOMPARE(rows(model, model.index(1, 0)), QStringList{u"童话故事"_s});
    QCOMPARE(rows(model, songs), (QStringList{u"中文儿歌"_s, u"英文儿歌"_s, u"童谣"_s}));
    QCOMPARE(model.rowCount(model.index(2, 0)), 0);

    // Cleared, the model builds again from nothing.
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    model.append({}, {u"儿童游戏"_s});
    model.append(model.index(0, 0), {u"益智游戏"_s});
    QCOMPARE(rows(model, model.index(0, 0)), QStringList{u"益智游戏"_s});
    // The rebuilt child starts with no children, so nothing is left over from before the clear.
    QVERIFY(!model.hasChildren(model.index(0, 0, model.index(0, 0))));
}

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(tst_TitleModels)
#include "tst_titlemodels.moc"

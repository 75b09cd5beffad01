#pragma once

#include <QAccessibleWidget>
#include <QHash>

class TitleListView;

// What a screen reader sees of a title list: a list whose items are its rows, each named by its
// title, selected and focused as the list shows it. A row's interface is made when it is asked
// for, and lives registered only while the list has that row; a fill makes none, and row n is
// found by its number, never by walking the rows before it.
class TitleListAccessible : public QAccessibleWidget
{
public:
    explicit TitleListAccessible(TitleListView *view);
    ~TitleListAccessible() override;

    // For QAccessible::installFactory: serves TitleListView alone.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    TitleListView *view() const;
    // The rows from first on moved by `by`; when by < 0, rows first to first - by - 1 went away.
    void moveRows(int first, int by);
    void forgetRows();

    // Row number -> the id of its registered interface, for the rows asked for so far.
    mutable QHash<int, QAccessible::Id> m_rows;
};

#pragma once

#include <QObject>

class QAbstractItemView;

// The keyboard's way to what the mouse does on one list or the tree. A key acts on the row the
// keyboard is on: a row made current without being selected (as Tab into a list leaves it) is
// selected first, as a click selects before it acts. Enter (not held down) is the list's main
// command; the Menu key and Shift+F10 open its context menu below that row, as a right-click
// opens it; Delete and Ctrl+Up, Ctrl+Down are its delete and move commands.
class ListKeys : public QObject
{
    Q_OBJECT

public:
    // Watches the view for as long as it lives.
    static ListKeys *watch(QAbstractItemView *view);

Q_SIGNALS:
    void enterPressed();
    void deletePressed();
    void moveUpPressed();
    void moveDownPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ListKeys(QAbstractItemView *view);

    void selectCurrent();
    void requestMenu();

    QAbstractItemView *m_view;
};

#pragma once

#include <QObject>

class QAbstractScrollArea;

// Sorts the mouse buttons on one list's viewport into the list's clicks and
// double-clicks. A right press never moves the selection the list's menu acts
// on; the release that ends a double-click is not another click.
class ListClicks : public QObject
{
    Q_OBJECT

public:
    // Watches the view's viewport for as long as the view lives.
    static ListClicks *watch(QAbstractScrollArea *view);

Q_SIGNALS:
    void clicked();
    void doubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ListClicks(QAbstractScrollArea *view);

    bool m_doubleClicked = false;
};

#pragma once

#include <QFrame>

class QAbstractButton;

// What the browser shows in place of a page of the site that could not be reached: a plain
// widget over the view, so no script of any page can reach it and the history keeps no entry
// of it. Fills its parent, the view, and follows its size.
class OfflinePage : public QFrame
{
    Q_OBJECT

public:
    explicit OfflinePage(QWidget *view);

Q_SIGNALS:
    void retryClicked();
    void playlistClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

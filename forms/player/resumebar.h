#pragma once

#include <QFrame>

class QTimer;

// The small bar over the movie's bottom edge that says the movie goes on from where it was left,
// with a button to start from the beginning instead. It goes away by itself.
//
// The movie's web view draws over every widget beside it, so the bar is a frameless window of
// its own that keeps to the movie area's bottom edge while its window moves, resizes and hides.
class ResumeBar : public QFrame
{
    Q_OBJECT

public:
    static constexpr int ShownMs = 8000;

    // Lies over area, a widget of window.
    ResumeBar(QWidget *area, QWidget *window);

    // Shows the bar for ShownMs.
    void showNotice();
    void dismiss();

Q_SIGNALS:
    void fromStartClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QWidget *m_area = nullptr;
    QTimer *m_timer = nullptr;
};

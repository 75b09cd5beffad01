#pragma once

#include <QFrame>

class QTimer;

// The small bar over the movie's bottom edge that says the movie goes on from where it was left,
// with a button to start from the beginning instead. It goes away by itself.
class ResumeBar : public QFrame
{
    Q_OBJECT

public:
    static constexpr int ShownMs = 8000;

    explicit ResumeBar(QWidget *parent);

    // Shows the bar for ShownMs, in front of its siblings.
    void showNotice();
    void dismiss();

Q_SIGNALS:
    void fromStartClicked();

private:
    QTimer *m_timer = nullptr;
};

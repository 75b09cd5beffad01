#pragma once

#include "movieoverlay.h"

// The small bar over the movie's bottom edge that says the movie goes on from where it was left,
// with a button to start from the beginning instead. It goes away by itself.
class ResumeBar : public MovieOverlay
{
    Q_OBJECT

public:
    static constexpr int ShownMs = 8000;

    // Lies over area, a widget of window.
    ResumeBar(QWidget *area, QWidget *window);

    // Shows the bar for ShownMs.
    void showNotice();

Q_SIGNALS:
    void fromStartClicked();
};

#pragma once

#include "platform/moviecontrol.h"

#include <QWidget>

class QLabel;
class QSlider;

// Where the movie is on its main timeline, as frame and time, and a slider
// that asks to go elsewhere. Knows nothing until told the movie's timeline.
class PositionBar : public QWidget
{
    Q_OBJECT

public:
    explicit PositionBar(QWidget *parent);

    // Back to knowing nothing, for a new movie.
    void reset();
    void setTimeline(MovieControl::Timeline timeline, int totalFrames, double frameRate);
    // The movie's frame; a handle the user holds stays where it is.
    void setFrame(int frame);

Q_SIGNALS:
    // The user chose this frame (1-based) by clicking or dragging.
    void seekRequested(int frame);

private:
    void sliderValueChange(int frame);
    void sliderPress();
    void sliderRelease();
    void showPosition(int frame);

    QLabel *m_label = nullptr;
    QSlider *m_slider = nullptr;
    bool m_seekable = false;
    int m_totalFrames = 0;
    double m_frameRate = 0;
    int m_pressedAt = 0;
};

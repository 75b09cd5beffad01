#include "positionbar.h"

#include "forms/formsupport.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

namespace {

// A click beside the handle moves it under the mouse instead of paging
// towards it, and the press goes on as a drag from there; a press on the
// handle itself only takes hold of it.
class SeekSlider : public QSlider
{
public:
    using QSlider::QSlider;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const QPoint at = event->position().toPoint();
        if (event->button() == Qt::LeftButton && !handle.contains(at)) {
            const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
            setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), at.x() - groove.x() - handle.width() / 2,
                                                     groove.width() - handle.width()));
        }
        QSlider::mousePressEvent(event);
    }
};

QString clock(qint64 seconds)
{
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(two(seconds / 60 % 60), two(seconds % 60));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(two(seconds % 60));
}

// "帧 120 / 480 · 0:05 / 0:20": time is frame / frameRate in whole seconds;
// without a rate, only the frames.
QString readout(int frame, int totalFrames, double frameRate)
{
    QString text = PositionBar::tr("帧 %1 / %2").arg(frame).arg(totalFrames);
    if (frameRate > 0) {
        text += QStringLiteral(" · %1 / %2")
                    .arg(clock(qint64(frame / frameRate)), clock(qint64(totalFrames / frameRate)));
    }
    return text;
}

QString whyNotSeekable(MovieControl::Timeline timeline)
{
    switch (timeline) {
    case MovieControl::Timeline::ActionScript3:
        return PositionBar::tr("这个动画是 ActionScript 3 动画,无法定位");
    case MovieControl::Timeline::OneFrame:
        return PositionBar::tr("这个动画只有一帧");
    case MovieControl::Timeline::Seekable:
    case MovieControl::Timeline::Unknown:
        break;
    }
    return PositionBar::tr("这个动画无法定位");
}

} // namespace

PositionBar::PositionBar(QWidget *parent)
    : QWidget(parent)
{
    using FormSupport::named;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);

    // Neither control asks the bar for room: a long readout is cut, it never
    // widens the window.
    m_label = named(new QLabel(this), "positionLabel");
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_label);

    m_slider = named(new SeekSlider(Qt::Horizontal, this), "seekSlider");
    m_slider->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Reached by Tab, never by a click, so that the player keeps its keys; Left and Right stay
    // the frame steps, Up, Down and the page keys move it.
    m_slider->setFocusPolicy(Qt::TabFocus);
    m_slider->setAccessibleName(tr("播放进度"));
    setFocusProxy(m_slider);
    layout->addWidget(m_slider);

    connect(m_slider, &QSlider::valueChanged, this, &PositionBar::sliderValueChange);
    connect(m_slider, &QSlider::sliderPressed, this, &PositionBar::sliderPress);
    connect(m_slider, &QSlider::sliderReleased, this, &PositionBar::sliderRelease);
    reset();
}

void PositionBar::reset()
{
    setTimeline(MovieControl::Timeline::Unknown, 0, 0);
    m_slider->setToolTip(QString());
}

void PositionBar::setTimeline(MovieControl::Timeline timeline, int totalFrames, double frameRate)
{
    m_seekable = timeline == MovieControl::Timeline::Seekable && totalFrames > 0;
    m_totalFrames = totalFrames;
    m_frameRate = frameRate;
    {
        // A handle held over the old movie is let go without asking for a seek.
        const QSignalBlocker blocker(m_slider);
        m_slider->setEnabled(m_seekable);
        m_slider->setRange(1, m_seekable ? totalFrames : 1);
        m_slider->setValue(1);
    }
    m_slider->setToolTip(m_seekable ? tr("播放进度") : whyNotSeekable(timeline));
    showPosition(1);
}

void PositionBar::setFrame(int frame)
{
    if (!m_seekable || m_slider->isSliderDown())
        return;
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(frame);
    showPosition(m_slider->value());
}

void PositionBar::sliderValueChange(int frame)
{
    showPosition(frame);
    // A click beside the handle moves it before the slider counts as held.
    if (!m_slider->isSliderDown())
        Q_EMIT seekRequested(frame);
}

void PositionBar::sliderPress()
{
    m_pressedAt = m_slider->value();
}

void PositionBar::sliderRelease()
{
    if (m_slider->value() != m_pressedAt)
        Q_EMIT seekRequested(m_slider->value());
}

void PositionBar::showPosition(int frame)
{
    m_label->setText(m_seekable ? readout(frame, m_totalFrames, m_frameRate) : QString());
}

#include "resumebar.h"

#include "forms/formsupport.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

ResumeBar::ResumeBar(QWidget *area, QWidget *window)
    : QFrame(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_area(area)
    , m_timer(new QTimer(this))
{
    using FormSupport::named;
    setObjectName(QStringLiteral("resumeBar"));
    setAttribute(Qt::WA_StyledBackground);
    // The player keeps the keyboard and stays the active window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 3, 6, 3);
    layout->setSpacing(4);
    layout->addWidget(named(new QLabel(QStringLiteral("从上次的地方继续播放 ·"), this), "resumeLabel"));
    auto *fromStart = named(new QPushButton(QStringLiteral("从头播放"), this), "resumeFromStart");
    fromStart->setFocusPolicy(Qt::NoFocus);
    fromStart->setCursor(Qt::PointingHandCursor);
    layout->addWidget(fromStart);

    m_timer->setSingleShot(true);
    m_timer->setInterval(ShownMs);
    connect(m_timer, &QTimer::timeout, this, &ResumeBar::dismiss);
    connect(fromStart, &QPushButton::clicked, this, [this] {
        dismiss();
        Q_EMIT fromStartClicked();
    });
    m_area->installEventFilter(this);
    window->installEventFilter(this);
}

void ResumeBar::showNotice()
{
    m_timer->start();
    follow();
}

void ResumeBar::dismiss()
{
    m_timer->stop();
    hide();
}

// Centred on the area's bottom edge while the notice lasts and the area is in view.
void ResumeBar::follow()
{
    if (!m_timer->isActive() || !m_area->isVisible() || m_area->window()->isMinimized()) {
        hide();
        return;
    }
    adjustSize();
    const QPoint bottom = m_area->mapToGlobal(QPoint(m_area->width() / 2, m_area->height()));
    move(bottom.x() - width() / 2, bottom.y() - height());
    show();
    raise();
}

bool ResumeBar::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        follow();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

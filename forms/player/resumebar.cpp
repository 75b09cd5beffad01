#include "resumebar.h"

#include "forms/formsupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

ResumeBar::ResumeBar(QWidget *parent)
    : QFrame(parent)
    , m_timer(new QTimer(this))
{
    using FormSupport::named;
    setObjectName(QStringLiteral("resumeBar"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 3, 6, 3);
    layout->setSpacing(4);
    layout->addWidget(named(new QLabel(QStringLiteral("从上次的地方继续播放 ·"), this), "resumeLabel"));
    auto *fromStart = named(new QPushButton(QStringLiteral("从头播放"), this), "resumeFromStart");
    // Like the transport buttons, it leaves the keyboard to the player.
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
    hide();
}

void ResumeBar::showNotice()
{
    show();
    raise();
    m_timer->start();
}

void ResumeBar::dismiss()
{
    m_timer->stop();
    hide();
}

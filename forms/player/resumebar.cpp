/*
 * Builds the notice bar laid over the movie area's bottom edge: a label and a from-start button;
 * clicking the button dismisses the bar, then emits fromStartClicked, and showNotice shows it for
 * ShownMs.
 */
#include "resumebar.h"

#include "forms/formsupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ResumeBar::ResumeBar(QWidget *area, QWidget *window)
    : MovieOverlay(area, window, Place::BottomEdge)
{
    using FormSupport::named;
    setObjectName(QStringLiteral("resumeBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 3, 6, 3);
    layout->setSpacing(4);
    layout->addWidget(named(new QLabel(tr("从上次的地方继续播放 ·"), this), "resumeLabel"));
    auto *fromStart = named(new QPushButton(tr("从头播放"), this), "resumeFromStart");
    // With NoFocus, clicking the button leaves keyboard focus where it already was.
    fromStart->setFocusPolicy(Qt::NoFocus);
    fromStart->setCursor(Qt::PointingHandCursor);
    layout->addWidget(fromStart);

    connect(fromStart, &QPushButton::clicked, this, [this] {
        // Dismissed before the signal goes out, so the bar is already hidden when listeners react.
        dismiss();
        Q_EMIT fromStartClicked();
    });
}

void ResumeBar::showNotice()
{
    showOver(ShownMs);
}

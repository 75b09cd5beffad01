/*
 * Builds the panel shown over the browser view: a centred caption with a retry button and a flat
 * playlist button, held between two stretches. The buttons' clicks are passed on as the panel's
 * own signals. It keeps covering the view by watching the view's resizes, and it starts hidden.
 */
#include "offlinepage.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

OfflinePage::OfflinePage(QWidget *view) : QFrame(view)
{
    setObjectName(u"offlinePage"_s);
    // The skin colours it; without one it still covers the view.
    setAutoFillBackground(true);

    auto *text = new QLabel(tr("现在连不上网站"), this);
    text->setObjectName(u"offlineText"_s);
    text->setAlignment(Qt::AlignCenter);
    auto *retry = new QPushButton(tr("重试"), this);
    retry->setObjectName(u"offlineRetry"_s);
    retry->setMinimumSize(120, 32);
    auto *playlist = new QPushButton(tr("看播放列表里的动画"), this);
    playlist->setObjectName(u"offlinePlaylist"_s);
    playlist->setFlat(true);
    playlist->setCursor(Qt::PointingHandCursor);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addWidget(text);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addWidget(playlist, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(retry, &QPushButton::clicked, this, &OfflinePage::retryClicked);
    connect(playlist, &QPushButton::clicked, this, &OfflinePage::playlistClicked);
    // The filter only catches later resizes, so the view's present size is taken here.
    view->installEventFilter(this);
    setGeometry(view->rect());
    hide();
}

bool OfflinePage::eventFilter(QObject *watched, QEvent *event)
{
    // Only a resize of the parent, the view given to the constructor, moves the panel. The base
    // result is returned, so the view still handles the event itself.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QFrame::eventFilter(watched, event);
}

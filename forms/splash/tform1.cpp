/*
 * A fixed 500 by 250 frameless splash window that centres itself on the primary screen. The
 * constructor picks the picture for the screen's pixel density, and paintEvent scales it over the
 * whole window.
 */
#include "tform1.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(tr("Zirrabee儿歌网"));
    setFixedSize(500, 250);

    // Drawn at the build, at one and at two device pixels per pixel.
    m_picture = QPixmap(devicePixelRatioF() > 1 ? QStringLiteral(":/splash/splash@2x.png")
                                                : QStringLiteral(":/splash/splash.png"));
    // Ties the ratio to the picture's real width, so drawing fills the window at either density: a
    // 1000-pixel-wide picture over 500 pixels of width gives a ratio of 2.
    m_picture.setDevicePixelRatio(qreal(m_picture.width()) / width());

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

void TForm1::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Filled first, so any transparent part of the picture shows the button colour.
    painter.fillRect(rect(), palette().button());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
}

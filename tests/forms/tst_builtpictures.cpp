// The pictures the build draws from our SVG artwork: the splash and the
// window icon show exactly what their SVG shows, at every size they come in.
#include "forms/formsupport.h"
#include "forms/splash/tform1.h"

#include <QApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_BuiltPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splashShowsItsPicture();
    void pictures_data();
    void pictures();
    void windowIconAtEverySize();
};

namespace {

QImage drawn(const QString &svg, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(QString::fromUtf8(ZIRRABEE_RESOURCES) + svg).render(&painter, QRectF(image.rect()));
    return image;
}

QImage asDrawn(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

void tst_BuiltPictures::splashShowsItsPicture()
{
    TForm1 splash;
    QCOMPARE(splash.size(), QSize(500, 250));
    QImage shown(splash.size(), QImage::Format_ARGB32_Premultiplied);
    splash.render(&shown);
    QCOMPARE(asDrawn(shown), drawn(u"/splash/splash.svg"_s, splash.size()));
}

void tst_BuiltPictures::pictures_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("svg");
    QTest::addColumn<QSize>("size");
    QTest::newRow("splash") << u":/splash/splash.png"_s << u"/splash/splash.svg"_s << QSize(500, 250);
    QTest::newRow("splash, high density") << u":/splash/splash@2x.png"_s << u"/splash/splash.svg"_s << QSize(1000, 500);
    for (const int size : {16, 32, 48, 64, 128})
        QTest::addRow("icon %d", size) << u":/icon/zirrabee-%1.png"_s.arg(size) << u"/icon/zirrabee.svg"_s << QSize(size, size);
}

void tst_BuiltPictures::pictures()
{
    QFETCH(QString, resource);
    QFETCH(QString, svg);
    QFETCH(QSize, size);
    QImage picture(resource);
    QCOMPARE(picture.size(), size);
    // Qt reads "@2x" in a name as two device pixels per pixel; compare the pixels.
    picture.setDevicePixelRatio(1);
    QCOMPARE(asDrawn(picture), drawn(svg, size));
}

void tst_BuiltPictures::windowIconAtEverySize()
{
    const QIcon icon = FormSupport::applicationIcon();
    const QList<QSize> sizes{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
    QCOMPARE(icon.availableSizes(), sizes);
    for (const QSize size : sizes)
        QCOMPARE(asDrawn(icon.pixmap(size, 1.0).toImage()), drawn(u"/icon/zirrabee.svg"_s, size));
}

QTEST_MAIN(tst_BuiltPictures)
#include "tst_builtpictures.moc"

// The pictures the build draws from our SVG artwork: the splash and the
// window icon show exactly what their SVG shows, at every size they come in,
// and their Chinese text is drawn in Noto Sans CJK. A build machine without
// that font bakes another font, or empty boxes, into the pictures; drawing the
// SVG again on the same machine cannot see it, the font and the reference
// pictures in tests/forms/pictures can.
#include "forms/formsupport.h"
#include "forms/splash/tform1.h"

#include <QApplication>
#include <QFile>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QSvgRenderer>
#include <QTest>
#include <QTextLayout>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

class tst_BuiltPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splashShowsItsPicture();
    void pictures_data();
    void pictures();
    void windowIconAtEverySize();
    void chineseTextInNotoSansCjk_data();
    void chineseTextInNotoSansCjk();
    void picturesAsReference_data();
    void picturesAsReference();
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

struct SvgText
{
    QString text;
    QFont font;
};

// The <text> elements of an SVG that hold Chinese, each with the font it asks for.
QList<SvgText> chineseTexts(const QString &svg)
{
    QFile file(QString::fromUtf8(ZIRRABEE_RESOURCES) + svg);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    QList<SvgText> texts;
    QXmlStreamReader xml(&file);
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement() || xml.name() != u"text")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        QStringList families = attributes.value(u"font-family"_s).toString().split(u',');
        for (QString &family : families)
            family = family.trimmed();
        QFont font;
        font.setFamilies(families);
        font.setPixelSize(qRound(attributes.value(u"font-size"_s).toDouble()));
        font.setBold(attributes.value(u"font-weight"_s) == u"bold");
        const QString text = xml.readElementText();
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x2e80; }))
            texts.append({text, font});
    }
    if (xml.hasError())
        qFatal("%s: %s", qPrintable(file.fileName()), qPrintable(xml.errorString()));
    return texts;
}

// How many pixels differ by more than a rounding of the edges in any channel.
qsizetype pixelsApart(const QImage &a, const QImage &b)
{
    qsizetype apart = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int difference = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            apart += difference > 64;
        }
    }
    return apart;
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

void tst_BuiltPictures::chineseTextInNotoSansCjk_data()
{
    QTest::addColumn<QString>("svg");
    QTest::newRow("splash") << u"/splash/splash.svg"_s;
    QTest::newRow("icon") << u"/icon/zirrabee.svg"_s;
}

// Every glyph of the Chinese text, as the fonts of this machine lay it out for the build's
// drawing step, comes from Noto Sans CJK (fonts-noto-cjk) and none is a missing glyph's box.
void tst_BuiltPictures::chineseTextInNotoSansCjk()
{
    QFETCH(QString, svg);
    const QList<SvgText> texts = chineseTexts(svg);
    QVERIFY(!texts.isEmpty());
    for (const SvgText &text : texts) {
        QTextLayout layout(text.text, text.font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun &run : runs) {
            const QString family = run.rawFont().familyName();
            QVERIFY2(family.startsWith(u"Noto Sans CJK"_s), qPrintable(u"\"%1\" in %2"_s.arg(text.text, family)));
            QVERIFY2(!run.glyphIndexes().contains(0),
                     qPrintable(u"\"%1\": a glyph missing in %2"_s.arg(text.text, family)));
        }
    }
}

void tst_BuiltPictures::picturesAsReference_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("reference");
    QTest::newRow("splash") << u":/splash/splash.png"_s << u"splash.png"_s;
    QTest::newRow("icon 128") << u":/icon/zirrabee-128.png"_s << u"zirrabee-128.png"_s;
}

// The pictures baked into the program against the ones drawn with the right font, checked in.
// Another version of the font moves the edges of the glyphs a little; another font, or boxes,
// moves whole strokes.
void tst_BuiltPictures::picturesAsReference()
{
    QFETCH(QString, resource);
    QFETCH(QString, reference);
    const QImage baked = asDrawn(QImage(resource));
    const QImage expected = asDrawn(QImage(QString::fromUtf8(ZIRRABEE_TEST_PICTURES "/") + reference));
    QVERIFY(!expected.isNull());
    QCOMPARE(baked.size(), expected.size());
    const qsizetype apart = pixelsApart(baked, expected);
    QVERIFY2(apart <= baked.width() * baked.height() / 500, qPrintable(u"%1 pixels apart"_s.arg(apart)));
}

QTEST_MAIN(tst_BuiltPictures)
#include "tst_builtpictures.moc"

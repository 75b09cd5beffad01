// The error box under the application's skin: its text and its button's caption
// read with a contrast of at least 4.5:1 against what lies behind them, pixel by pixel.
#include "app/errorhandler.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

double luminance(const QColor &color)
{
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text's own pixels: the colour each shows, what lies behind it, and how much of it the
// glyphs cover. The box is drawn with the widget as it is, with the widget's text left out
// (what lies behind the glyphs, gradient and all), and with its text in black and in white on
// white (their difference is the glyphs' coverage; a rounded corner or a border is the same in
// both). Style sheets of the widget's own over the skin's change colours only, so the glyphs
// stay where they are.
struct TextPixel
{
    QRgb shown;
    QRgb behind;
    double coverage;
};

QList<TextPixel> textPixels(QMessageBox &box, QWidget *widget)
{
    const auto drawn = [&](const QString &styleSheet) {
        widget->setStyleSheet(styleSheet);
        return box.grab().toImage();
    };
    const QImage shown = drawn(QString());
    const QImage behind = drawn(u"color: transparent;"_s);
    const QImage black = drawn(u"color: #000000; background: #ffffff; border-color: #ffffff;"_s);
    const QImage white = drawn(u"color: #ffffff; background: #ffffff; border-color: #ffffff;"_s);
    widget->setStyleSheet(QString());
    const QRect area(widget->mapTo(&box, QPoint()), widget->size());
    QList<TextPixel> pixels;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double coverage = (qGray(white.pixel(x, y)) - qGray(black.pixel(x, y))) / 255.0;
            if (coverage > 0)
                pixels.append({shown.pixel(x, y), behind.pixel(x, y), coverage});
        }
    }
    return pixels;
}

// The colour the text was drawn in, from a pixel it covers in part: what shows is that colour
// blended over what lies behind by the coverage.
QColor textColour(const TextPixel &pixel)
{
    const auto channel = [&](int shown, int behind) {
        return std::clamp(qRound((shown - behind * (1 - pixel.coverage)) / pixel.coverage), 0, 255);
    };
    return QColor(channel(qRed(pixel.shown), qRed(pixel.behind)), channel(qGreen(pixel.shown), qGreen(pixel.behind)),
                  channel(qBlue(pixel.shown), qBlue(pixel.behind)));
}

} // namespace

class tst_MessageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void errorBoxIsReadable();
};

void tst_MessageBox::initTestCase()
{
    QFile skin(u":/skin/neonnight.qss"_s);
    QVERIFY(skin.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
}

// The colour drawn under nearly every solid pixel of the glyphs must read against what lies
// behind that pixel; a stray bright pixel elsewhere in the area counts for nothing.
void tst_MessageBox::errorBoxIsReadable()
{
    QMessageBox box(QMessageBox::Critical, ErrorHandler::applicationTitle(),
                    ErrorHandler::messageText(u"Can't connect to server on '127.0.0.1' (111)"_s), QMessageBox::Ok);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    auto *label = box.findChild<QLabel *>(u"qt_msgbox_label"_s);
    QVERIFY(label);
    QAbstractButton *ok = box.button(QMessageBox::Ok);
    const QList<std::pair<QWidget *, QString>> texts{{label, label->text()}, {ok, ok->text()}};
    for (const auto &[widget, text] : texts) {
        const QRect geometry = widget->geometry();
        const QList<TextPixel> pixels = textPixels(box, widget);
        QCOMPARE(widget->geometry(), geometry);
        // Pixels the glyphs cover at least half: a colour read from less is mostly rounding.
        qsizetype solid = 0;
        qsizetype readable = 0;
        for (const TextPixel &pixel : pixels) {
            if (pixel.coverage < 0.5)
                continue;
            ++solid;
            readable += contrast(textColour(pixel), QColor(pixel.behind)) >= 4.5;
        }
        // A few solid pixels a character at the least: the text was drawn at all.
        QVERIFY2(solid >= 4 * text.size(), qPrintable(u"\"%1\": %2 solid pixels"_s.arg(text).arg(solid)));
        QVERIFY2(readable >= solid * 9 / 10,
                 qPrintable(u"\"%1\": %2 of %3 solid pixels read at 4.5:1"_s.arg(text).arg(readable).arg(solid)));
    }
}

QTEST_MAIN(tst_MessageBox)
#include "tst_messagebox.moc"

// The error box under the application's skin: its text and its button read
// with a contrast of at least 4.5:1 against what lies behind them.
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

// The background is the commonest colour of the area; the solid pixels of the
// glyphs carry the text colour, so the text's contrast is the strongest found.
double textContrast(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb background = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                                             [](const auto &a, const auto &b) { return a.second < b.second; })->first;
    double strongest = 1;
    for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it)
        strongest = std::max(strongest, contrast(QColor(*it), QColor(background)));
    return strongest;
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

void tst_MessageBox::errorBoxIsReadable()
{
    QMessageBox box(QMessageBox::Critical, ErrorHandler::applicationTitle(),
                    ErrorHandler::messageText(u"Can't connect to server on '127.0.0.1' (111)"_s), QMessageBox::Ok);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage image = box.grab().toImage();

    const auto *label = box.findChild<QLabel *>(u"qt_msgbox_label"_s);
    QVERIFY(label);
    const double text = textContrast(image, QRect(label->mapTo(&box, QPoint()), label->size()));
    QVERIFY2(text >= 4.5, qPrintable(u"text %1:1"_s.arg(text)));

    // The caption sits in the middle of the button, over its gradient.
    const QAbstractButton *ok = box.button(QMessageBox::Ok);
    const QRect face(ok->mapTo(&box, QPoint(3, ok->height() / 3)), QSize(ok->width() - 6, ok->height() / 3));
    const double caption = textContrast(image, face);
    QVERIFY2(caption >= 4.5, qPrintable(u"OK button %1:1"_s.arg(caption)));
}

QTEST_MAIN(tst_MessageBox)
#include "tst_messagebox.moc"

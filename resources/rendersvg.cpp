// Draws an SVG picture into PNG files at the build, so that the program only
// copies pixels where drawing the picture would cost it start-up time.
//   zirrabee_rendersvg picture.svg WIDTHxHEIGHT:out.png [WIDTHxHEIGHT:out.png ...]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool render(QSvgRenderer &svg, const QString &target)
{
    const QString size = target.section(u':', 0, 0);
    const QString path = target.section(u':', 1);
    QImage picture(QSize(size.section(u'x', 0, 0).toInt(), size.section(u'x', 1).toInt()),
                   QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull() || path.isEmpty()) {
        std::fprintf(stderr, "zirrabee_rendersvg: %s is not WIDTHxHEIGHT:out.png\n", qPrintable(target));
        return false;
    }
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    svg.render(&painter, QRectF(picture.rect()));
    painter.end();
    if (!picture.save(path, "PNG")) {
        std::fprintf(stderr, "zirrabee_rendersvg: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: zirrabee_rendersvg picture.svg WIDTHxHEIGHT:out.png ...\n");
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "zirrabee_rendersvg: %s is not a picture\n", qPrintable(args.at(1)));
        return 1;
    }
    for (const QString &target : args.mid(2)) {
        if (!render(svg, target))
            return 1;
    }
    return 0;
}

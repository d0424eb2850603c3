// SPDX-License-Identifier: Apache-2.0
// Build-time helper: draws an SVG picture into a square PNG of a given
// side, for the desktop's fixed-size icon.
//   korvel_svg_to_png IN.svg OUT.png SIDE
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    bool sideOk = false;
    const int side = arguments.size() == 4 ? arguments.at(3).toInt(&sideOk) : 0;
    if (!sideOk || side < 1 || side > 1024) {
        std::fprintf(stderr, "usage: korvel_svg_to_png IN.svg OUT.png SIDE (1 to 1024)\n");
        return 2;
    }
    QSvgRenderer svg(arguments.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "%s is not an SVG picture that can be drawn\n", qPrintable(arguments.at(1)));
        return 1;
    }
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
    }
    if (!picture.save(arguments.at(2), "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    return 0;
}

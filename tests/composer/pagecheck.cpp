// SPDX-License-Identifier: Apache-2.0
// Looks at a screenshot of the workspace for the end-to-end tests: where its
// page panel is, whether parts of the page look like a reference rendering
// of the same page, and whether a colour is there.
//
//   pagecheck locate SHOT X Y W_IN H_IN
//       The page panel of a page W_IN by H_IN inches, fitted whole into its
//       tab (on the desk, desk all round it), found from X, Y, a
//       point of the desk to the page's right. Prints "LEFT TOP WIDTH HEIGHT".
//   pagecheck point LEFT TOP WIDTH HEIGHT W_IN H_IN X_IN Y_IN
//       Where a point of the page, in inches from its bottom-left corner,
//       is on the screen. Prints "X Y".
//   pagecheck compare SHOT REF LEFT TOP WIDTH HEIGHT W_IN H_IN REGION...
//       REF is the page drawn WIDTH by HEIGHT pixels. Each REGION is
//       same:X,Y,W,H[@DX,DY]  the screenshot's region, moved by DX, DY
//                             pixels, looks like REF's, which is no paper;
//       paper:X,Y,W,H         the screenshot's region is white paper.
//       X, Y, W and H are inches of the page (Y from its bottom edge).
//   pagecheck colour SHOT LEFT TOP WIDTH HEIGHT RRGGBB MIN
//       At least MIN pixels of the rectangle have exactly that colour.
//   pagecheck until SHOT X Y DX DY
//       The first point from X, Y, a step of DX, DY at a time, whose colour
//       is not the colour at X, Y: where the desk ends, say. Prints "X Y".
// Exits with 1 when the screenshot does not hold what was asked, 2 on
// wrong arguments.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void usage()
{
    std::fprintf(stderr, "pagecheck: see the comment at the top of pagecheck.cpp for its arguments\n");
    std::exit(2);
}

QImage load(const char *path)
{
    QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        std::fprintf(stderr, "pagecheck: cannot read %s\n", path);
        std::exit(2);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

int number(const char *text)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end)
        usage();
    return static_cast<int>(value);
}

double inches(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        usage();
    return value;
}

// Mean difference per channel, 0 to 255, of two regions of one size.
double difference(const QImage &a, QRect inA, const QImage &b, QRect inB)
{
    double sum = 0;
    for (int y = 0; y < inA.height(); ++y)
        for (int x = 0; x < inA.width(); ++x) {
            const QRgb p = a.pixel(inA.left() + x, inA.top() + y);
            const QRgb q = b.pixel(inB.left() + x, inB.top() + y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * std::max(1, inA.width() * inA.height()));
}

struct Panel {
    QRect pixels;
    double widthInches = 0;
    double heightInches = 0;
    // A rectangle of the page, in inches, on the panel.
    QRect onPanel(double x, double y, double w, double h) const
    {
        const double sx = pixels.width() / widthInches, sy = pixels.height() / heightInches;
        return QRect(QPoint(qRound(x * sx), qRound((heightInches - y - h) * sy)),
                     QPoint(qRound((x + w) * sx) - 1, qRound((heightInches - y) * sy) - 1));
    }
};

int locate(int argc, char **argv)
{
    if (argc != 7)
        usage();
    const QImage shot = load(argv[2]);
    const QPoint seed(number(argv[3]), number(argv[4]));
    const double w = inches(QString::fromLocal8Bit(argv[5])), h = inches(QString::fromLocal8Bit(argv[6]));
    if (!shot.rect().contains(seed))
        usage();
    const QRgb desk = shot.pixel(seed);
    int right = seed.x();
    while (right > 0 && shot.pixel(right, seed.y()) == desk)
        --right;
    // Up and down the page's right edge, to the desk above and below it.
    int top = seed.y(), bottom = seed.y();
    while (top > 0 && shot.pixel(right, top - 1) != desk)
        --top;
    while (bottom + 1 < shot.height() && shot.pixel(right, bottom + 1) != desk)
        ++bottom;
    const int height = bottom - top + 1;
    const int width = qRound(height * w / h);
    const int left = right - width + 1;
    // A page fitted whole stands on the desk: desk on its left too.
    if (left < 1 || shot.pixel(left - 1, seed.y()) != desk || shot.pixel(left, seed.y()) == desk) {
        std::fprintf(stderr, "pagecheck: no page of %gx%g inches beside the desk at %d,%d\n", w, h, seed.x(), seed.y());
        return 1;
    }
    std::printf("%d %d %d %d\n", left, top, width, height);
    return 0;
}

Panel panelFrom(char **at)
{
    Panel panel;
    panel.pixels = QRect(number(at[0]), number(at[1]), number(at[2]), number(at[3]));
    panel.widthInches = inches(QString::fromLocal8Bit(at[4]));
    panel.heightInches = inches(QString::fromLocal8Bit(at[5]));
    if (panel.pixels.isEmpty() || panel.widthInches <= 0 || panel.heightInches <= 0)
        usage();
    return panel;
}

int point(int argc, char **argv)
{
    if (argc != 10)
        usage();
    const Panel panel = panelFrom(argv + 2);
    const QRect at = panel.onPanel(inches(QString::fromLocal8Bit(argv[8])), inches(QString::fromLocal8Bit(argv[9])), 0, 0);
    std::printf("%d %d\n", panel.pixels.left() + at.left(), panel.pixels.top() + at.top());
    return 0;
}

int compare(int argc, char **argv)
{
    if (argc < 11)
        usage();
    const QImage shot = load(argv[2]);
    const QImage reference = load(argv[3]);
    const Panel panel = panelFrom(argv + 4);
    if (reference.size() != panel.pixels.size()) {
        std::fprintf(stderr, "pagecheck: the reference is not %dx%d\n", panel.pixels.width(), panel.pixels.height());
        return 2;
    }
    QImage paper(reference.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    int failures = 0;
    for (int i = 10; i < argc; ++i) {
        const QString asked = QString::fromLocal8Bit(argv[i]);
        const QString kind = asked.section(QLatin1Char(':'), 0, 0);
        const QString place = asked.section(QLatin1Char(':'), 1);
        const QStringList parts = place.section(QLatin1Char('@'), 0, 0).split(QLatin1Char(','));
        const QStringList moved = place.section(QLatin1Char('@'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (parts.size() != 4 || (kind != QLatin1String("same") && kind != QLatin1String("paper")) ||
            (!moved.isEmpty() && moved.size() != 2))
            usage();
        const QRect region = panel.onPanel(inches(parts[0]), inches(parts[1]), inches(parts[2]), inches(parts[3]));
        const QPoint by = moved.isEmpty() ? QPoint() : QPoint(qRound(inches(moved[0])), qRound(inches(moved[1])));
        const QRect onScreen = region.translated(panel.pixels.topLeft() + by);
        if (!reference.rect().contains(region) || !shot.rect().contains(onScreen))
            usage();
        if (kind == QLatin1String("paper")) {
            const double fromPaper = difference(shot, onScreen, paper, region);
            std::printf("%s: %.1f from paper\n", qPrintable(asked), fromPaper);
            failures += fromPaper > 12;
            continue;
        }
        const double fromReference = difference(shot, onScreen, reference, region);
        const double referenceFromPaper = difference(reference, region, paper, region);
        std::printf("%s: %.1f from the reference, which is %.1f from paper\n", qPrintable(asked), fromReference,
                    referenceFromPaper);
        failures += fromReference > 12 || referenceFromPaper < 40;
    }
    return failures ? 1 : 0;
}

int colour(int argc, char **argv)
{
    if (argc != 9)
        usage();
    const QImage shot = load(argv[2]);
    const QRect area = QRect(number(argv[3]), number(argv[4]), number(argv[5]), number(argv[6])) & shot.rect();
    const QColor wanted(QLatin1Char('#') + QString::fromLocal8Bit(argv[7]));
    if (!wanted.isValid())
        usage();
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            found += (shot.pixel(x, y) & 0xffffff) == (wanted.rgb() & 0xffffff);
    std::printf("%d pixels of #%s\n", found, argv[7]);
    return found >= number(argv[8]) ? 0 : 1;
}

int until(int argc, char **argv)
{
    if (argc != 7)
        usage();
    const QImage shot = load(argv[2]);
    QPoint at(number(argv[3]), number(argv[4]));
    const QPoint step(number(argv[5]), number(argv[6]));
    if (!shot.rect().contains(at) || step.isNull())
        usage();
    const QRgb from = shot.pixel(at);
    while (shot.rect().contains(at) && shot.pixel(at) == from)
        at += step;
    if (!shot.rect().contains(at)) {
        std::fprintf(stderr, "pagecheck: one colour from %s,%s to the screenshot's edge\n", argv[3], argv[4]);
        return 1;
    }
    std::printf("%d %d\n", at.x(), at.y());
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        usage();
    const QString command = QString::fromLocal8Bit(argv[1]);
    if (command == QLatin1String("locate"))
        return locate(argc, argv);
    if (command == QLatin1String("point"))
        return point(argc, argv);
    if (command == QLatin1String("compare"))
        return compare(argc, argv);
    if (command == QLatin1String("colour"))
        return colour(argc, argv);
    if (command == QLatin1String("until"))
        return until(argc, argv);
    usage();
}

// SPDX-License-Identifier: Apache-2.0
// The publication model without a screen: numbers, pixels and inches, the
// fact texts the engine receives, and the rebuilding from a loaded sim.
#include "composertest.h"
#include "model/arrangement.h"
#include "model/files.h"
#include "model/geometry.h"
#include "model/numbers.h"
#include "model/publication.h"
#include "model/simscan.h"
#include "model/simtext.h"
#include "model/snapping.h"
#include "platform/encoding.h"

#include <QImage>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <functional>

using namespace composer;

namespace {

QList<QByteArray> pushed(const Publication &publication)
{
    QList<QByteArray> facts;
    publication.push([&](const QByteArray &fact) { facts.append(fact); });
    return facts;
}

// A publication whose first page is 8.5 by 10.5 inches (or as given).
void addExactPage(Publication &p, const QString &w = QStringLiteral("8.5"), const QString &h = QStringLiteral("10.5"))
{
    p.setPageFields(w, h);
    p.addPage();
}

// A file dropped on the current page and then placed from the strip.
SnippetUse *placeText(Publication &p, const QByteArray &stream, const Inches &at)
{
    SnippetUse *use = p.dropFile(stream, Inches{0, 0, 2.94, 2.86});
    p.placeInches(use->number(), at);
    return use;
}

using Box = std::array<double, 4>;
using Matrix = std::array<double, 6>;

// What the engine hands over for one snippet of a loaded sim.
void readBack(Publication &p, int number, int reloc, Box box, Matrix matrix,
              const QByteArray &stream)
{
    p.readBackSnippet(number, reloc, SnippetFact{box, matrix}, stream);
}

// A sim of one page read back with the given snippets.
void readBackPage(Publication &p, const std::function<void()> &snippets, Box paper = {0, 0, 8.5, 11})
{
    p.beginReadBack();
    p.readBackPage(paper[0], paper[1], paper[2], paper[3]);
    snippets();
    p.beginReadBackExtras();
    p.endReadBack();
}

// "V5 H7": the lines a snap reports, in the order given.
QString linesText(const std::vector<SnapLine> &lines)
{
    QStringList texts;
    for (const SnapLine &line : lines)
        texts << (line.axis == SnapLine::Axis::Vertical ? QStringLiteral("V") : QStringLiteral("H")) +
                     QString::number(line.at);
    return texts.join(u' ');
}

}  // namespace

Q_DECLARE_METATYPE(composer::Inches)
Q_DECLARE_METATYPE(composer::Alignment)

class ModelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(composertest::localeAsExpected(), "the comma locale is not installed");
        QVERIFY(dir_.isValid());
    }

    void fixedNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("tie away from zero") << 2.25 << 1 << "2.3";
        QTest::newRow("negative tie away from zero") << -2.25 << 1 << "-2.3";
        QTest::newRow("two decimals tie") << 0.125 << 2 << "0.13";
        QTest::newRow("just below a tie") << 2.675 << 2 << "2.67";  // 2.67499999...
        QTest::newRow("just above a tie") << 0.05 << 1 << "0.1";    // 0.05000000000000000277
        QTest::newRow("no minus zero") << -0.0 << 1 << "0.0";
        QTest::newRow("rounds to zero") << -0.004 << 2 << "0.00";
        QTest::newRow("minus kept") << -0.005 << 2 << "-0.01";
        QTest::newRow("width never pads") << 0.5 << 1 << "0.5";
        QTest::newRow("large") << 123456.789 << 2 << "123456.79";
        QTest::newRow("not a number") << std::nan("") << 1 << "NAN";
        QTest::newRow("cos 30") << std::cos(30 * std::atan(1.0) / 45) << 1 << "0.9";
        QTest::newRow("sin 30") << std::sin(30 * std::atan(1.0) / 45) << 1 << "0.5";
        QTest::newRow("minus sin 0") << -std::sin(0.0) << 1 << "0.0";
    }

    void fixedNumbers()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(fixed(value, decimals), text);
    }

    void numbersRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<double>("value");
        QTest::newRow("point") << "8.5" << true << 8.5;
        QTest::newRow("blanks around") << " 1.25 " << true << 1.25;
        QTest::newRow("exponent") << "1e1" << true << 10.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("plus") << "+2" << true << 2.0;
        QTest::newRow("comma is not a point") << "8,5" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("nan") << "NAN" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("plus minus") << "+-2" << false << 0.0;
    }

    void numbersRead()
    {
        QFETCH(QString, text);
        QFETCH(bool, converts);
        QFETCH(double, value);
        const auto number = toNumber(text);
        QCOMPARE(number.has_value(), converts);
        if (converts)
            QCOMPARE(*number, value);
    }

    void pixelsAndInches()
    {
        const PageScale page{8.5, 11.0, QSize(850, 1100)};
        const Inches in = inchesOf(QRect(100, 500, 300, 400), page);
        QCOMPARE(in.x, 1.0);
        QCOMPARE(in.y, 2.0);  // measured up from the bottom: 1100 - 500 - 400 pixels
        QCOMPARE(in.width, 3.0);
        QCOMPARE(in.height, 4.0);
        QCOMPARE(pixelsOf(in, page), QRect(100, 500, 300, 400));

        // Ties go to the even pixel: 0.125 inch on 4 pixels per inch is 0.5
        // pixel (0), 0.375 is 1.5 (2).
        const PageScale small{2.0, 2.0, QSize(8, 8)};
        QCOMPARE(pixelsOf(Inches{0.125, 0, 0.375, 0.625}, small), QRect(0, 6, 2, 2));

        // A window reaching above the page keeps its bottom edge and loses
        // the part above; one left of the page is moved to the edge. The
        // right and bottom edges are not clipped.
        QCOMPARE(pixelsOf(Inches{-1, 9, 3, 4}, page), QRect(0, 0, 300, 200));
        QCOMPARE(pixelsOf(Inches{8, -1, 3, 1}, page), QRect(800, 1100, 300, 100));

        // A page of no width has no pixels to the inch: nothing overflows.
        const QRect degenerate = pixelsOf(Inches{1, 1, 1, 1}, PageScale{0.0, 11.0, QSize(0, 1100)});
        QVERIFY(degenerate.width() >= 0);
    }

    void panelFitsTheTab()
    {
        // 11 by 8.5 in a tab of 800 by 500: 800 by 618 would overflow.
        QCOMPARE(panelSize(11, 8.5, QSize(800, 500)), QSize(647, 500));
        QCOMPARE(panelSize(8.5, 11, QSize(800, 500)), QSize(386, 500));
        QCOMPARE(panelSize(11, 8.5, QSize(1100, 1000)), QSize(1100, 850));
        QCOMPARE(panelSize(8.5, 11, QSize(300, 1000)), QSize(300, 388));
    }

    void zoomSizesThePanel_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QSize>("panel");
        const int page = int(Zoom::Mode::FitPage), wide = int(Zoom::Mode::FitWidth), percent = int(Zoom::Mode::Percent);
        // An area of 800 by 500 without scroll bars, whose vertical bar is
        // 15 wide, at 96 pixels to the inch.
        QTest::newRow("fit page, landscape") << 11.0 << 8.5 << page << 0 << QSize(647, 500);
        QTest::newRow("fit page, portrait") << 8.5 << 11.0 << page << 0 << QSize(386, 500);
        // A page taller than the area leaves room for the vertical bar.
        QTest::newRow("fit width, portrait") << 8.5 << 11.0 << wide << 0 << QSize(785, 1016);
        QTest::newRow("fit width, a page that fits") << 20.0 << 5.0 << wide << 0 << QSize(800, 200);
        QTest::newRow("100 %") << 8.5 << 11.0 << percent << 100 << QSize(816, 1056);
        QTest::newRow("50 %") << 8.5 << 11.0 << percent << 50 << QSize(408, 528);
        QTest::newRow("400 %") << 8.5 << 11.0 << percent << 400 << QSize(3264, 4224);
        QTest::newRow("below 50 % is 50 %") << 8.5 << 11.0 << percent << 10 << QSize(408, 528);
        QTest::newRow("above 400 % is 400 %") << 1.0 << 1.0 << percent << 5000 << QSize(384, 384);
        // However large the page, the panel stays a size a widget can have.
        QTest::newRow("a page of a million inches") << 1e6 << 1.0 << percent << 400 << QSize(1 << 20, 384);
        QTest::newRow("a page of no height") << 1.0 << 0.0 << percent << 100 << QSize(96, 1);
    }

    void zoomSizesThePanel()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, mode);
        QFETCH(int, percent);
        QFETCH(QSize, panel);
        const Zoom zoom{Zoom::Mode(mode), percent};
        QCOMPARE(zoomedPanelSize(width, height, zoom, QSize(800, 500), 15, QSizeF(96, 96)), panel);
    }

    void zoomSteps_data()
    {
        QTest::addColumn<double>("shown");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::newRow("a fitted page between steps") << 67.3 << 75 << 50;
        QTest::newRow("on a step") << 100.0 << 125 << 75;
        // A fitted panel's whole pixels seldom give a step exactly.
        QTest::newRow("next to a step") << 99.8 << 125 << 75;
        QTest::newRow("the largest") << 400.0 << 400 << 300;
        QTest::newRow("the smallest") << 50.0 << 75 << 50;
        QTest::newRow("far below") << 10.0 << 50 << 50;
        QTest::newRow("far above") << 900.0 << 400 << 400;
    }

    void zoomSteps()
    {
        QFETCH(double, shown);
        QFETCH(int, in);
        QFETCH(int, out);
        QCOMPARE(zoomStepIn(shown), in);
        QCOMPARE(zoomStepOut(shown), out);
    }

    void snapping_data()
    {
        // A letter page with another frame at 2, 5 (3 by 2 inches: lines at
        // x 2, 3.5, 5 and y 5, 6, 7) and a vertical guide at 6.25; the
        // tolerance is a tenth of an inch.
        QTest::addColumn<bool>("objects");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("edges");  // 0: a move
        QTest::addColumn<Inches>("dragged");
        QTest::addColumn<Inches>("rest");
        QTest::addColumn<QString>("lines");
        QTest::newRow("a left edge on a frame's right edge")
            << true << false << 0 << Inches{5.04, 1, 1, 1} << Inches{5, 1, 1, 1} << "V5";
        QTest::newRow("just beyond the tolerance") << true << false << 0 << Inches{5.14, 1, 1, 1}
                                                   << Inches{5.14, 1, 1, 1} << "";
        QTest::newRow("a centre on the page's centre line")
            << true << false << 0 << Inches{3.7, 1, 1, 1} << Inches{3.75, 1, 1, 1} << "V4.25";
        QTest::newRow("the nearest of two lines, on a guide")
            << true << false << 0 << Inches{4.92, 1, 1.3, 1} << Inches{4.95, 1, 1.3, 1} << "V6.25";
        QTest::newRow("both ways at once")
            << true << false << 0 << Inches{1.97, 6.96, 1, 1} << Inches{2, 7, 1, 1} << "V2 H7";
        QTest::newRow("the page's edge") << true << false << 0 << Inches{-0.06, 10.05, 2.5, 1}
                                         << Inches{0, 10, 2.5, 1} << "V0 H11";
        QTest::newRow("snapping off") << false << false << 0 << Inches{5.04, 1, 1, 1} << Inches{5.04, 1, 1, 1}
                                      << "";
        // The grid alone: a quarter of an inch from the page's corner; both
        // edges that lie on it show.
        QTest::newRow("the grid") << false << true << 0 << Inches{1.04, 2.43, 1, 1} << Inches{1, 2.5, 1, 1}
                                  << "V1 V2 H2.5 H3.5";
        QTest::newRow("the grid does not hold a centre")
            << false << true << 0 << Inches{1.365, 1.43, 0.75, 0.2} << Inches{1.365, 1.5, 0.75, 0.2} << "H1.5";
        QTest::newRow("resizing by the right edge")
            << true << false << int(SnapRight) << Inches{1, 1, 3.96, 1} << Inches{1, 1, 4, 1} << "V5";
        QTest::newRow("resizing by the left edge keeps the right")
            << true << false << int(SnapLeft) << Inches{2.04, 1, 2, 1} << Inches{2, 1, 2.04, 1} << "V2";
        QTest::newRow("resizing by the top edge")
            << true << false << int(SnapTop) << Inches{1, 1, 1, 3.96} << Inches{1, 1, 1, 4} << "H5";
        QTest::newRow("an edge not dragged does not snap")
            << true << false << int(SnapLeft) << Inches{1.5, 1, 3.49, 1} << Inches{1.5, 1, 3.49, 1} << "";
        QTest::newRow("a corner, both ways") << true << false << int(SnapRight | SnapBottom)
                                             << Inches{1, 5.08, 0.97, 1} << Inches{1, 5, 1, 1.08} << "V2 H5";
    }

    void snapping()
    {
        QFETCH(bool, objects);
        QFETCH(bool, grid);
        QFETCH(int, edges);
        QFETCH(Inches, dragged);
        QFETCH(Inches, rest);
        QFETCH(QString, lines);
        SnapHelper helper(Inches{0, 0, 8.5, 11}, SnapOptions{objects, grid, 0.25});
        helper.addFrame(Inches{2, 5, 3, 2});
        helper.addGuide(SnapLine{SnapLine::Axis::Vertical, 6.25});
        const SnapHelper::Result result = edges ? helper.resize(dragged, edges, 0.1) : helper.move(dragged, 0.1);
        QCOMPARE(result.rect.x, rest.x);
        QCOMPARE(result.rect.y, rest.y);
        QCOMPARE(result.rect.width, rest.width);
        QCOMPARE(result.rect.height, rest.height);
        QCOMPARE(linesText(result.lines), lines);
    }

    void gridStartsAtThePapersCorner()
    {
        // Paper read back from 1, 1: its edges, centre lines and grid lines
        // are in the page's inches, from that corner.
        SnapHelper helper(Inches{1, 1, 4, 4}, SnapOptions{false, true, 0.3});
        const Inches onGrid = helper.move(Inches{1.62, 1.27, 1, 1}, 0.05).rect;
        QCOMPARE(onGrid.x, 1.6);
        QCOMPARE(onGrid.y, 1.3);
        SnapHelper page(Inches{1, 1, 4, 4}, SnapOptions{});
        const SnapHelper::Result onPage = page.move(Inches{4.03, 2.96, 1, 1}, 0.05);
        QCOMPARE(onPage.rect.x, 4.0);
        QCOMPARE(onPage.rect.y, 3.0);
        QCOMPARE(linesText(onPage.lines), QStringLiteral("V5 H3"));
    }

    void arrangement_data()
    {
        // A 1 by 1 at 1, 1; a 2 by 1 at 2.5, 3; a 1 by 2 at 7, 0.5.
        QTest::addColumn<Alignment>("alignment");
        QTest::addColumn<bool>("toPage");
        QTest::addColumn<QList<double>>("places");  // x, y of each
        QTest::newRow("left") << Alignment::Left << false << QList<double>{1, 1, 1, 3, 1, 0.5};
        QTest::newRow("centre") << Alignment::Centre << false << QList<double>{4, 1, 3.5, 3, 4, 0.5};
        QTest::newRow("right") << Alignment::Right << false << QList<double>{7, 1, 6, 3, 7, 0.5};
        QTest::newRow("bottom") << Alignment::Bottom << false << QList<double>{1, 0.5, 2.5, 0.5, 7, 0.5};
        QTest::newRow("middle") << Alignment::Middle << false << QList<double>{1, 1.75, 2.5, 1.75, 7, 1.25};
        QTest::newRow("top") << Alignment::Top << false << QList<double>{1, 3, 2.5, 3, 7, 2};
        QTest::newRow("right of the page") << Alignment::Right << true << QList<double>{7.5, 1, 6.5, 3, 7.5, 0.5};
        QTest::newRow("middle of the page") << Alignment::Middle << true
                                            << QList<double>{1, 5, 2.5, 5, 7, 4.5};
    }

    void arrangement()
    {
        QFETCH(Alignment, alignment);
        QFETCH(bool, toPage);
        QFETCH(QList<double>, places);
        const std::vector<Inches> rects{{1, 1, 1, 1}, {2.5, 3, 2, 1}, {7, 0.5, 1, 2}};
        const std::vector<Inches> done =
            aligned(rects, alignment, toPage ? Inches{0, 0, 8.5, 11} : boundsOf(rects));
        for (std::size_t i = 0; i < rects.size(); ++i) {
            QCOMPARE(done[i].x, places[int(2 * i)]);
            QCOMPARE(done[i].y, places[int(2 * i + 1)]);
            QCOMPARE(done[i].width, rects[i].width);
            QCOMPARE(done[i].height, rects[i].height);
        }
    }

    void spreadingEvenly()
    {
        // Ordered by their centres, whatever order they come in: the
        // outermost stay, the gaps between become equal.
        const std::vector<Inches> rects{{7, 1, 1, 1}, {1, 1, 1, 1}, {2.5, 4, 2, 0.5}};
        const std::vector<Inches> across = spread(rects, Spread::Horizontally);
        QCOMPARE(across[1].x, 1.0);
        QCOMPARE(across[2].x, 3.5);  // the gaps: 1.5 and 1.5
        QCOMPARE(across[0].x, 7.0);
        for (std::size_t i = 0; i < rects.size(); ++i)
            QCOMPARE(across[i].y, rects[i].y);
        const std::vector<Inches> up = spread(rects, Spread::Vertically);
        QCOMPARE(up[0].y, 1.0);  // ties keep their order: 0, then 1
        QCOMPARE(up[1].y, 2.5);
        QCOMPARE(up[2].y, 4.0);
        // Two cannot be spread.
        QCOMPARE(spread({{1, 1, 1, 1}, {5, 1, 1, 1}}, Spread::Horizontally)[1].x, 5.0);
    }

    void escapingBothWays()
    {
        QCOMPARE(escapeForSim("say \"hi\"\r\n"), QByteArray("say \\\"hi\\\"\\n"));
        QCOMPARE(escapeForSim("C:\\docs\\a.txt"), QByteArray("C:\\\\docs\\\\a.txt"));
        QCOMPARE(escapeForSim("\xe9\x80 bytes"), QByteArray("\xe9\x80 bytes"));
        QCOMPARE(unescapeFromEngine("a\nb\r\nc"), QByteArray("a\r\nb\r\nc"));
    }

    void tracedPage()
    {
        Publication p;
        addExactPage(p);
        placeText(p, "a.txt", Inches{1, 2, 3, 4});
        QCOMPARE(pushed(p), (QList<QByteArray>{"snippet(1,0,[0,0,3.0,4.0],[1.0,0.0,0.0,1.0,1.00,2.00],\"a.txt\")",
                                               "apage([paper(0.00,0.00,8.50,10.50)],[1])"}));
    }

    void textFacts()
    {
        Publication p;
        addExactPage(p);
        SnippetUse *rotated = placeText(p, "say \"hi\"\r\n", Inches{1, 2, 2.96, 1});
        p.setAngle(rotated->number(), QStringLiteral("30"));
        SnippetUse *quarter = placeText(p, "x", Inches{0.5, 0.5, 1, 1});
        p.setAngle(quarter->number(), QStringLiteral("90"));
        p.setReloc(quarter->number(), QStringLiteral("1"));
        const QList<QByteArray> facts = pushed(p);
        QCOMPARE(facts.size(), 3);
        // 2.96 inches wide is written 3.0; the rotation entries carry one
        // decimal; the stream's CR goes and its LF is escaped.
        QCOMPARE(facts[0], QByteArray("snippet(1,0,[0,0,3.0,1.0],[0.9,0.5,-0.5,0.9,1.00,2.00],\"say \\\"hi\\\"\\n\")"));
        QCOMPARE(facts[1], QByteArray("snippet(2,1,[0,0,1.0,1.0],[0.0,1.0,-1.0,0.0,0.50,0.50],\"x\")"));
        QCOMPARE(facts[2], QByteArray("apage([paper(0.00,0.00,8.50,10.50)],[1,2])"));
    }

    // What the user makes of a text's place and size is what its fact says,
    // so that a saved publication opens exactly as it was left.
    void userShapesAreWhatIsWritten_data()
    {
        QTest::addColumn<Inches>("dropped");
        QTest::addColumn<Inches>("placed");
        QTest::newRow("dropped only") << Inches{1.2345, 5.6789, 2.944, 2.866} << Inches{};
        QTest::newRow("moved") << Inches{0, 0, 2.94, 2.86} << Inches{1.005, 7.3349, 2.94, 2.86};
        QTest::newRow("resized") << Inches{1, 2, 3, 4} << Inches{1, 2, 3.45, 0.9499};
        QTest::newRow("negative place") << Inches{0, 0, 1, 1} << Inches{-0.004, -1.236, 1, 1};
        QTest::newRow("too small for a tenth") << Inches{1, 1, 1, 1} << Inches{1, 1, 0.04, 0.02};
    }

    void userShapesAreWhatIsWritten()
    {
        QFETCH(Inches, dropped);
        QFETCH(Inches, placed);
        Publication p;
        addExactPage(p);
        SnippetUse *use = p.dropFile("a.txt", dropped);
        if (placed.width > 0)
            p.placeInches(use->number(), placed);
        const QRegularExpression fact(QStringLiteral(R"(\[0,0,([-\d.]+),([-\d.]+)\],\[[^,]+,[^,]+,[^,]+,[^,]+,([-\d.]+),([-\d.]+)\])"));
        const QRegularExpressionMatch written = fact.match(QString::fromLatin1(pushed(p).value(0)));
        QVERIFY(written.hasMatch());
        const Inches at = p.inchesOf(use);
        QCOMPARE(at.x, written.captured(3).toDouble());
        QCOMPARE(at.y, written.captured(4).toDouble());
        if (at.width >= 0.05) {
            QCOMPARE(at.width, written.captured(1).toDouble());
            QCOMPARE(at.height, written.captured(2).toDouble());
        } else {
            // Too small to be written but as 0: the frame keeps its size
            // rather than vanish from the page.
            QCOMPARE(at.width, 0.04);
        }
        // The window keeps its top-left corner where it was put.
        const Inches asked = placed.width > 0 ? placed : dropped;
        QVERIFY(std::fabs(at.x - asked.x) <= 0.005 + 1e-9);
        if (placed.width <= 0)
            QVERIFY(std::fabs(at.y + at.height - asked.y - asked.height) <= 0.005 + 1e-9);
    }

    void picturesPrintWhereTheyShow()
    {
        const QString jpeg = dir_.filePath(QStringLiteral("p640.JPG"));
        QVERIFY(QImage(640, 480, QImage::Format_RGB32).save(jpeg, "JPEG"));
        const QByteArray name = QFile::encodeName(jpeg);
        QCOMPARE(jpegPixelSize(name), std::optional<QSize>(QSize(640, 480)));
        Publication p;
        addExactPage(p, QStringLiteral("11"), QStringLiteral("8.5"));
        // Dropped, it takes its own size (a point per pixel) and keeps the
        // drop's top-left corner.
        SnippetUse *use = p.dropFile(name, Inches{1, 5, 2.94, 2.86});
        const Inches dropped = p.inchesOf(use);
        QCOMPARE(dropped.width, 640 / 72.0);
        QCOMPARE(dropped.height, 480 / 72.0);
        // Its place is written to a hundredth of an inch.
        QVERIFY(std::fabs(dropped.y + dropped.height - (5 + 2.86)) <= 0.005 + 1e-9);
        QCOMPARE(dropped.y, composer::writtenPlace(dropped.y));
        // Turning it changes nothing the engine draws, and at scale 1 the
        // fact is the one every picture had.
        p.setAngle(use->number(), QStringLiteral("30"));
        p.placeInches(use->number(), Inches{1, 2, dropped.width, dropped.height});
        QCOMPARE(pushed(p).value(0), "snippet(1,0,[0,0,640,480],[1,0,0,1,1.00,2.00],\"" + name + "\")");
        // A resize scales it, keeping its aspect: 3.2 inches wide is 0.36.
        p.resizeSnippet(use->number(), Inches{1, 2, 3.2, 1});
        const Inches scaled = p.inchesOf(use);
        QCOMPARE(scaled.width, 640 * 0.36 / 72);
        QCOMPARE(scaled.height, 480 * 0.36 / 72);
        QCOMPARE(scaled.y, 2.0);  // the bottom edge was not dragged
        QCOMPARE(pushed(p).value(0), "snippet(1,0,[0,0,640,480],[0.36,0,0,0.36,1.00,2.00],\"" + name + "\")");
    }

    void pictureLargerThanThePageFits()
    {
        const QString jpeg = dir_.filePath(QStringLiteral("wide.jpg"));
        QVERIFY(QImage(2000, 1000, QImage::Format_RGB32).save(jpeg, "JPEG"));
        Publication p;
        addExactPage(p);
        SnippetUse *use = p.dropFile(QFile::encodeName(jpeg), Inches{3, 5, 2.94, 2.86});
        const Inches in = p.inchesOf(use);
        // 27.8 inches wide on a page of 8.5: scaled to 0.306 and on the page.
        QCOMPARE(p.shape(use->number()).scaleX, 0.306);
        QVERIFY(in.width <= 8.5);
        QVERIFY(in.x >= 0 && in.x + in.width <= 8.5);
        QVERIFY(in.y >= 0 && in.y + in.height <= 10.5);
        QVERIFY(pushed(p).value(0).startsWith("snippet(1,0,[0,0,2000,1000],[0.306,0,0,0.306,"));
    }

    void picturesThatAreNot()
    {
        // Only JPEG files the decoder accepts are pictures; the rest are
        // written as text snippets.
        const QString fake = dir_.filePath(QStringLiteral("fake.jpg"));
        composertest::writeBytes(fake, "not a picture");
        const QString png = dir_.filePath(QStringLiteral("p.png"));
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(png, "PNG"));
        const QString jif = dir_.filePath(QStringLiteral("p.jif"));
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(jif, "JPEG"));
        // Gigabytes that only start like a JPEG: given up after a bounded
        // search, not read to their end.
        const QString huge = dir_.filePath(QStringLiteral("huge.jpg"));
        composertest::writeBytes(huge, QByteArray("\xff\xd8", 2));
        QVERIFY(QFile::resize(huge, qint64(2) << 30));
        for (const QString &name : {fake, png, jif, huge, dir_.filePath(QStringLiteral("missing.jpg"))}) {
            Publication p;
            addExactPage(p);
            placeText(p, QFile::encodeName(name), Inches{1, 2, 3, 4});
            QVERIFY2(pushed(p).value(0).startsWith("snippet(1,0,[0,0,3.0,4.0],[1.0,"), qPrintable(name));
        }
    }

    void pagesAndSharedSnippets()
    {
        Publication p;
        addExactPage(p);  // empty page
        addExactPage(p, QStringLiteral("11"), QStringLiteral("8.5"));
        QCOMPARE(pushed(p), (QList<QByteArray>{"apage([paper(0.00,0.00,8.50,10.50)],[])",
                                               "apage([paper(0.00,0.00,11.00,8.50)],[])"}));

        // Snippet 3 on two pages is pushed once before each page's fact.
        Publication q;
        addExactPage(q);
        placeText(q, "one", Inches{1, 1, 1, 1});
        placeText(q, "two", Inches{1, 1, 1, 1});
        SnippetUse *three = placeText(q, "three", Inches{1, 1, 1, 1});
        addExactPage(q);
        q.setChooserIndex(2);
        SnippetUse *again = q.insertChosenSnippet(Inches{});
        QVERIFY(again != three);
        QCOMPARE(q.inchesOf(again), q.inchesOf(three));
        const QList<QByteArray> facts = pushed(q);
        QCOMPARE(facts.size(), 6);
        QVERIFY(facts[2].startsWith("snippet(3,"));
        QCOMPARE(facts[3], QByteArray("apage([paper(0.00,0.00,8.50,10.50)],[1,2,3])"));
        QCOMPARE(facts[4], facts[2]);
        QCOMPARE(facts[5], QByteArray("apage([paper(0.00,0.00,8.50,10.50)],[3])"));
    }

    void extrasFollowThePages()
    {
        Publication p;
        addExactPage(p);
        p.setExtras({"info(\"a\",\"b\",\"c\",\"d\",\"e\")", "", "  ", "toc(1,\"T\",goto(1,\"\"),0,1,1,empty)"});
        const QList<QByteArray> facts = pushed(p);
        QCOMPARE(facts, (QList<QByteArray>{"apage([paper(0.00,0.00,8.50,10.50)],[])",
                                           "info(\"a\",\"b\",\"c\",\"d\",\"e\")",
                                           "toc(1,\"T\",goto(1,\"\"),0,1,1,empty)"}));
    }

    void onePageAlone()
    {
        // A page on its own gets exactly the facts the whole push gives it,
        // followed by the extras.
        Publication p;
        addExactPage(p);
        placeText(p, "one", Inches{1, 1, 1, 1});
        addExactPage(p, QStringLiteral("11"), QStringLiteral("8.5"));
        placeText(p, "two", Inches{2, 2, 2, 2});
        p.setExtras({"info(\"a\",\"b\",\"c\",\"d\",\"e\")"});
        const QList<QByteArray> all = pushed(p);
        QList<QByteArray> second;
        p.pushPage(1, [&](const QByteArray &fact) { second.append(fact); });
        QCOMPARE(second, all.mid(2));
        QList<QByteArray> none;
        p.pushPage(2, [&](const QByteArray &fact) { none.append(fact); });
        QVERIFY(none.isEmpty());
    }

    void pageFieldsThatDoNotFit()
    {
        // A page of no width could not be shown or placed on: like a
        // height below 0.001, it gives way to the default.
        Publication p;
        addExactPage(p, QStringLiteral("0"), QStringLiteral("10"));
        QCOMPARE(p.page(0)->widthText(), QStringLiteral("8.5"));
        placeText(p, "a", Inches{1, 1, 1, 1});
        QCOMPARE(pushed(p).value(1), QByteArray("apage([paper(0.00,0.00,8.50,10.00)],[1])"));
    }

    void readBackRebuilds()
    {
        Publication p;
        QSignalSpy chooser(&p, &Publication::chooserChanged);
        p.beginReadBack();
        p.readBackPage(0, 0, 8.5, 11);
        readBack(p, 5, 1, {0, 0, 3, 4}, {1, 0, 0, 1, 1, 2}, "line\nnext");
        p.beginReadBackExtras();
        p.readBackExtra("info(\"a\",\"b\",\"c\",\"d\",\"e\")");
        p.endReadBack();
        QCOMPARE(p.widthField(), QStringLiteral("8.50"));
        QCOMPARE(p.heightField(), QStringLiteral("11.00"));
        QCOMPARE(p.streams(), (QList<QByteArray>{"", "", "", "", "line\r\nnext"}));
        QCOMPARE(p.chooser(), (QStringList{"1", "2", "3", "4", "5", "New"}));
        QCOMPARE(p.chooserIndex(), 5);
        QCOMPARE(p.extras().size(), 1);
        QVERIFY(!p.isModified());
        QVERIFY(p.controlsOn());
        QVERIFY(p.readBackWhole());
        SnippetUse *use = p.currentUse();
        QVERIFY(use);
        QCOMPARE(use->number(), 5);
        QCOMPARE(p.shape(5).reloc, QStringLiteral("1"));
        QCOMPARE(p.inchesOf(use), (Inches{1, 2, 3, 4}));
        QCOMPARE(p.page(0)->caption(1), QStringLiteral("Page: 1 (8.50\" x 11.00\")"));
        QVERIFY(chooser.count() <= 3);  // announced when the read-back ends, not per snippet
    }

    void readBackPushedAsRead_data()
    {
        // What the engine handed over for a snippet, and the fact pushed
        // back when nobody touched it: every number exactly as read.
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<Box>("box");
        QTest::addColumn<Matrix>("matrix");
        QTest::addColumn<QByteArray>("fact");
        QTest::newRow("turned 15 degrees, a fractional box")
            << QByteArray("x") << Box{0, 0, 2.1, 0.45} << Matrix{0.966, 0.259, -0.259, 0.966, 5.95, 5.8}
            << QByteArray("snippet(1,0,[0,0,2.1,0.45],[0.966,0.259,-0.259,0.966,5.95,5.8],\"x\")");
        QTest::newRow("half size") << QByteArray("x") << Box{0, 0, 3, 1} << Matrix{0.5, 0, 0, 0.5, 1, 2}
                                   << QByteArray("snippet(1,0,[0,0,3,1],[0.5,0,0,0.5,1,2],\"x\")");
        QTest::newRow("turned -30 degrees")
            << QByteArray("x") << Box{0, 0, 1, 1}
            << Matrix{0.8660254037844387, -0.5, 0.5, 0.8660254037844387, 0.123456789, 4.55}
            << QByteArray("snippet(1,0,[0,0,1,1],[0.8660254037844387,-0.5,0.5,0.8660254037844387,0.123456789,4.55],"
                          "\"x\")");
        QTest::newRow("box not at the origin")
            << QByteArray("x") << Box{-1, 0.5, 2, 3.25} << Matrix{1, 0, 0, 1, 0, 0}
            << QByteArray("snippet(1,0,[-1,0.5,2,3.25],[1,0,0,1,0,0],\"x\")");
        QTest::newRow("tiny and huge") << QByteArray("x") << Box{0, 0, 1e-7, 1e10} << Matrix{1, 0, 0, 1, -0.0, 1e-300}
                                       << QByteArray("snippet(1,0,[0,0,1e-07,1e+10],[1,0,0,1,0,1e-300],\"x\")");
    }

    void readBackPushedAsRead()
    {
        QFETCH(QByteArray, stream);
        QFETCH(Box, box);
        QFETCH(Matrix, matrix);
        QFETCH(QByteArray, fact);
        Publication p;
        readBackPage(p, [&] { readBack(p, 1, 0, box, matrix, stream); }, {0, 0, 8.4999, 11.25});
        QCOMPARE(pushed(p), (QList<QByteArray>{fact, "apage([paper(0,0,8.4999,11.25)],[1])"}));
    }

    void readBackChangesOnlyWhatTheUserChanged()
    {
        Publication p;
        readBackPage(p, [&] { readBack(p, 1, 0, {0, 0, 2.1, 0.45}, {0.966, 0.259, -0.259, 0.966, 5.95, 5.8}, "x"); });
        // A move writes a new place and keeps the rest as read.
        p.moveSnippet(1, 1.234, 4.5);
        QCOMPARE(pushed(p).value(0), QByteArray("snippet(1,0,[0,0,2.1,0.45],[0.966,0.259,-0.259,0.966,1.23,4.50],\"x\")"));
        // A resize writes the box, the turn and the place stay.
        p.resizeSnippet(1, Inches{1.234, 4.5, 3, 1});
        QCOMPARE(pushed(p).value(0), QByteArray("snippet(1,0,[0,0,3.0,1.0],[0.966,0.259,-0.259,0.966,1.23,4.50],\"x\")"));
        // Turning it writes the rotation as a new snippet has it.
        p.setAngle(1, QStringLiteral("90"));
        QCOMPARE(pushed(p).value(0), QByteArray("snippet(1,0,[0,0,3.0,1.0],[0.0,1.0,-1.0,0.0,1.23,4.50],\"x\")"));
        // The page's paper goes back as read until the page is resized.
        QCOMPARE(pushed(p).value(1), QByteArray("apage([paper(0,0,8.5,11)],[1])"));
        p.setPageFields(QStringLiteral("8.5"), QStringLiteral("14"));
        p.resizeCurrentPage();
        QCOMPARE(pushed(p).value(1), QByteArray("apage([paper(0.00,0.00,8.50,14.00)],[1])"));
    }

    void pictureReadBackKeepsItsScale()
    {
        const QString jpeg = dir_.filePath(QStringLiteral("sunset.jpg"));
        QVERIFY(QImage(480, 320, QImage::Format_RGB32).save(jpeg, "JPEG"));
        const QByteArray name = QFile::encodeName(jpeg);
        Publication p;
        readBackPage(p, [&] { readBack(p, 3, 0, {0, 0, 480, 320}, {0.48, 0, 0, 0.48, 4.55, 7.15}, name); });
        // Shown at its printed size, 480 pixels at 0.48 points each.
        QCOMPARE(p.inchesOf(3), (Inches{4.55, 7.15, 480 * 0.48 / 72, 320 * 0.48 / 72}));
        QCOMPARE(pushed(p).value(0), "snippet(3,0,[0,0,480,320],[0.48,0,0,0.48,4.55,7.15],\"" + name + "\")");
        p.moveSnippet(3, 1, 1);
        QCOMPARE(pushed(p).value(0), "snippet(3,0,[0,0,480,320],[0.48,0,0,0.48,1.00,1.00],\"" + name + "\")");
    }

    void readBackAngles_data()
    {
        QTest::addColumn<Matrix>("matrix");
        QTest::addColumn<QString>("angle");
        QTest::addColumn<bool>("green");
        const double radians = std::atan(1.0) / 45;
        auto turned = [radians](double degrees) {
            return Matrix{std::cos(degrees * radians), std::sin(degrees * radians),
                                         -std::sin(degrees * radians), std::cos(degrees * radians), 1, 1};
        };
        QTest::newRow("minus 30 keeps its sign") << turned(-30) << "-30.0" << true;
        QTest::newRow("240 is -120") << turned(240) << "-120.0" << true;
        QTest::newRow("120") << turned(120) << "120.0" << true;
        QTest::newRow("0.0009 stays plain") << turned(0.0009) << "0.0" << false;
        QTest::newRow("0.002 is rotated") << turned(0.002) << "0.0" << true;
        QTest::newRow("half size is not turned") << Matrix{0.5, 0, 0, 0.5, 1, 1} << "0.0" << false;
        QTest::newRow("a beyond 1 is a scale") << Matrix{2.5, 0, 0, 1, 1, 1} << "0.0" << false;
    }

    void readBackAngles()
    {
        QFETCH(Matrix, matrix);
        QFETCH(QString, angle);
        QFETCH(bool, green);
        Publication p;
        readBackPage(p, [&] { readBack(p, 1, 0, {0, 0, 1, 1}, matrix, "x"); });
        QCOMPARE(p.shape(1).angle, angle);
        QCOMPARE(p.shape(1).rotated, green);
        // Read and pushed unchanged, the matrix is the one read.
        QCOMPARE(pushed(p).value(0), "snippet(1,0,[0,0,1,1],[" + exactly(matrix.data(), 6) + "],\"x\")");
    }

    void readBackRefusesHugeNumbers()
    {
        Publication p;
        QSignalSpy notices(&p, &Publication::notice);
        readBackPage(p, [&] {
            readBack(p, 2000000000, 0, {0, 0, 1, 1}, {1, 0, 0, 1, 1, 1}, "x");
            readBack(p, 0, 0, {0, 0, 1, 1}, {1, 0, 0, 1, 1, 1}, "ignored");
            readBack(p, 2, 0, {0, 0, 1, 1}, {1, 0, 0, 1, 1, 1}, "kept");
        });
        QCOMPARE(notices.count(), 1);
        QCOMPARE(p.streams(), (QList<QByteArray>{"", "kept"}));
        QCOMPARE(p.page(0)->uses().size(), std::size_t(1));
        QVERIFY(!p.readBackWhole());
    }

    void aNumberHasOneShape()
    {
        // The engine keeps one fact per number: its place, size, angle and
        // reuse flag are the same on every page that shows it.
        Publication p;
        addExactPage(p);
        SnippetUse *first = placeText(p, "s", Inches{1, 1, 2, 2});
        p.setAngle(1, QStringLiteral("30"));
        p.setReloc(1, QStringLiteral("1"));
        addExactPage(p);
        addExactPage(p);
        p.setChooserIndex(0);
        SnippetUse *third = p.insertChosenSnippet(Inches{});
        QCOMPARE(p.shape(third->number()).angle, QStringLiteral("30"));
        QCOMPARE(p.inchesOf(third), p.inchesOf(first));
        QVERIFY(p.shape(1).rotated);

        QSignalSpy changed(&p, &Publication::snippetChanged);
        p.moveSnippet(1, 3, 4);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(p.inchesOf(third), (Inches{3, 4, 2, 2}));
        const QList<QByteArray> facts = pushed(p);
        QCOMPARE(facts[0], QByteArray("snippet(1,1,[0,0,2.0,2.0],[0.9,0.5,-0.5,0.9,3.00,4.00],\"s\")"));
        QCOMPARE(facts[3], facts[0]);
        QCOMPARE(p.usesOf(1).size(), std::size_t(2));
        p.closeUse(third);
        QCOMPARE(p.usesOf(1).size(), std::size_t(1));
        QCOMPARE(p.stream(1), QByteArray("s"));  // closing keeps the stream
    }

    void snippetButton()
    {
        Publication p;
        const Inches start{0.5, 6, 3, 3};
        QVERIFY(!p.insertChosenSnippet(start));  // without pages nothing happens
        addExactPage(p);
        // "New" selected: a fresh number, an empty stream, at the start
        // given, since there is no current window to start from.
        SnippetUse *one = p.insertChosenSnippet(start);
        QCOMPARE(one->number(), 1);
        QCOMPARE(p.inchesOf(one), start);
        QCOMPARE(p.shape(1).angle, QStringLiteral("0.00"));
        QCOMPARE(p.chooser(), (QStringList{"1", "New"}));
        QCOMPARE(p.chooserIndex(), 0);
        // The same number again on the same page only raises its window.
        QSignalSpy raised(&p, &Publication::useRaised);
        QCOMPARE(p.insertChosenSnippet(start), one);
        QCOMPARE(raised.count(), 1);
        QCOMPARE(p.page(0)->uses().size(), std::size_t(1));
    }

    void deletingPages()
    {
        Publication p;
        addExactPage(p);
        p.dropFile("a", Inches{1, 1, 1, 1});
        addExactPage(p);
        addExactPage(p);
        p.setCurrentPage(2);
        p.deleteCurrentPage();  // the last page: the first becomes current
        QCOMPARE(p.pageCount(), 2);
        QCOMPARE(p.currentPageIndex(), 0);
        p.deleteCurrentPage();
        p.deleteCurrentPage();
        QCOMPARE(p.pageCount(), 0);
        QVERIFY(!p.controlsOn());
        QVERIFY(!p.isModified());
        QVERIFY(p.streams().isEmpty());
        QCOMPARE(p.chooser(), QStringList{"New"});
        addExactPage(p);
        QCOMPARE(p.dropFile("b", Inches{1, 1, 1, 1})->number(), 1);  // numbering starts again
    }

    void layoutResetsBadFields()
    {
        Publication p;
        p.setPageFields(QStringLiteral("wide"), QStringLiteral("0.0001"));
        p.addPage();
        QCOMPARE(p.widthField(), QStringLiteral("8.5"));
        QCOMPARE(p.heightField(), QStringLiteral("10.5"));
        QCOMPARE(p.page(0)->caption(1), QStringLiteral("Page: 1 (8.5\" x 10.5\")"));
    }

    void pageExtrasInASim_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("extras");
        QTest::newRow("paper only") << QByteArray("apage([paper(0,0,8.5,11)],[1])") << false;
        QTest::newRow("crop") << QByteArray("apage([paper(0,0,8.5,11),crop(1,1,7,9)],[1])") << true;
        QTest::newRow("ex, blanks first") << QByteArray("  apage([ex(\"/Rotate 90\")],[])") << true;
        QTest::newRow("names inside strings") << QByteArray("snippet(1,0,[],[],\"crop(1) ex(\")") << false;
        QTest::newRow("a string with a quote") << QByteArray("apage([ex(\"a\\\" crop\")],[])") << true;
        QTest::newRow("defaults are kept as an extra") << QByteArray("defaults([crop(0,0,1,1)])") << false;
    }

    void pageExtrasInASim()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, extras);
        QCOMPARE(pageLineHasExtras(line), extras);
        const QString sim = dir_.filePath(QStringLiteral("extras.sim"));
        composertest::writeBytes(sim, "info(\"a\",\"b\",\"c\",\"d\",\"e\")\r\n" + line);
        QCOMPARE(simHasPageExtras(QFile::encodeName(sim)), extras);
    }

    void windows1252RoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        const QString text = platform::fromWindows1252(all);
        QCOMPARE(text.at(0x80), QChar(0x20AC));
        QCOMPARE(platform::toWindows1252(text), std::optional<QByteArray>(all));
        QString refused;
        QVERIFY(!platform::toWindows1252(QStringLiteral("a\u4E2Db"), &refused));
        QCOMPARE(refused, QStringLiteral("\u4E2D"));
        QCOMPARE(platform::describeCharacter(refused), QStringLiteral("The character \u201C\u4E2D\u201D (U+4E2D)"));
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(ModelTest)
#include "model_test.moc"

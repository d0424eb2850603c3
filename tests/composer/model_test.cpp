// The publication model without a screen: numbers, pixels and inches, the
// fact texts the engine receives, and the rebuilding from a loaded sim.
#include "composertest.h"
#include "model/files.h"
#include "model/geometry.h"
#include "model/numbers.h"
#include "model/publication.h"
#include "model/simtext.h"
#include "platform/encoding.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace composer;

namespace {

QList<QByteArray> pushed(const Publication &publication)
{
    QList<QByteArray> facts;
    publication.push([&](const QByteArray &fact) { facts.append(fact); });
    return facts;
}

// A publication whose first page is 8.5 by 10.5 inches on a panel of 850 by
// 1050 pixels: 100 pixels to the inch both ways.
void addExactPage(Publication &p, const QString &w = QStringLiteral("8.5"), const QString &h = QStringLiteral("10.5"))
{
    p.setTabArea(QSize(850, 1050));
    p.setPageFields(w, h);
    p.addPage();
}

SnippetUse *placeText(Publication &p, const QByteArray &stream, const Inches &at)
{
    SnippetUse *use = p.dropFile(stream, QPoint(0, 0));
    p.placeInches(use, at);
    return use;
}

}  // namespace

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
        p.setAngle(rotated, QStringLiteral("30"));
        SnippetUse *quarter = placeText(p, "x", Inches{0.5, 0.5, 1, 1});
        p.setAngle(quarter, QStringLiteral("90"));
        p.setReloc(quarter, QStringLiteral("1"));
        const QList<QByteArray> facts = pushed(p);
        QCOMPARE(facts.size(), 3);
        // 2.96 inches wide is written 3.0; the rotation entries carry one
        // decimal; the stream's CR goes and its LF is escaped.
        QCOMPARE(facts[0], QByteArray("snippet(1,0,[0,0,3.0,1.0],[0.9,0.5,-0.5,0.9,1.00,2.00],\"say \\\"hi\\\"\\n\")"));
        QCOMPARE(facts[1], QByteArray("snippet(2,1,[0,0,1.0,1.0],[0.0,1.0,-1.0,0.0,0.50,0.50],\"x\")"));
        QCOMPARE(facts[2], QByteArray("apage([paper(0.00,0.00,8.50,10.50)],[1,2])"));
    }

    void pictureFacts()
    {
        const QString jpeg = dir_.filePath(QStringLiteral("p640.JPG"));
        QVERIFY(QImage(640, 480, QImage::Format_RGB32).save(jpeg, "JPEG"));
        QCOMPARE(jpegPixelSize(QFile::encodeName(jpeg)), std::optional<QSize>(QSize(640, 480)));
        for (const QString &angle : {QStringLiteral("30"), QStringLiteral("90")}) {
            Publication p;
            addExactPage(p);
            SnippetUse *use = placeText(p, QFile::encodeName(jpeg), Inches{1, 2, 5, 5});
            p.setAngle(use, angle);
            // The window's size and angle do not matter for a picture.
            QCOMPARE(pushed(p).value(0),
                     "snippet(1,0,[0,0,640,480],[1,0,0,1,1.00,2.00],\"" + QFile::encodeName(jpeg) + "\")");
        }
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
        for (const QString &name : {fake, png, jif, dir_.filePath(QStringLiteral("missing.jpg"))}) {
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
        SnippetUse *again = q.insertChosenSnippet();
        QVERIFY(again != three);
        QCOMPARE(again->geometry(), three->geometry());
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

    void brokenSnippetLeftOut()
    {
        // A page of no width gives its snippets no inches: their facts are
        // left out, their numbers stay in the page's list, and the rest of
        // the publication is pushed.
        Publication p;
        addExactPage(p, QStringLiteral("0"), QStringLiteral("10"));
        p.dropFile("a", QPoint(10, 10));
        addExactPage(p);
        placeText(p, "b", Inches{1, 1, 1, 1});
        const QList<QByteArray> facts = pushed(p);
        QCOMPARE(facts.size(), 3);
        QCOMPARE(facts[0], QByteArray("apage([paper(0.00,0.00,0.00,10.00)],[1])"));
        QVERIFY(facts[1].startsWith("snippet(2,"));
    }

    void readBackRebuilds()
    {
        Publication p;
        p.setTabArea(QSize(850, 1100));
        QSignalSpy chooser(&p, &Publication::chooserChanged);
        p.beginReadBack();
        p.readBackPage(0, 0, 8.5, 11);
        p.readBackSnippet(5, 1, 0, 0, 3, 4, 1, 1, 2, "line\nnext");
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
        SnippetUse *use = p.currentUse();
        QVERIFY(use);
        QCOMPARE(use->number(), 5);
        QCOMPARE(use->reloc(), QStringLiteral("1"));
        QCOMPARE(use->geometry(), QRect(100, 500, 300, 400));
        QCOMPARE(p.page(0)->caption(1), QStringLiteral("Page: 1 (8.50\" x 11.00\")"));
        QVERIFY(chooser.count() <= 3);  // announced when the read-back ends, not per snippet
    }

    void readBackAngles_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("angle");
        QTest::addColumn<bool>("green");
        QTest::newRow("minus 30 reads back as 30") << -30.0 << "30.0" << true;
        QTest::newRow("0.0009 stays plain") << 0.0009 << "0.0" << false;
        QTest::newRow("0.002 is rotated") << 0.002 << "0.0" << true;
        QTest::newRow("unrotated") << 0.0 << "0.0" << false;
        QTest::newRow("120") << 120.0 << "120.0" << true;
    }

    void readBackAngles()
    {
        QFETCH(double, degrees);
        QFETCH(QString, angle);
        QFETCH(bool, green);
        Publication p;
        p.beginReadBack();
        p.readBackPage(0, 0, 8.5, 11);
        p.readBackSnippet(1, 0, 0, 0, 1, 1, std::cos(degrees * std::atan(1.0) / 45), 1, 1, "x");
        p.endReadBack();
        QCOMPARE(p.currentUse()->angle(), angle);
        QCOMPARE(p.currentUse()->rotated(), green);
    }

    void matrixWithoutArcCosine()
    {
        Publication p;
        p.setTabArea(QSize(850, 1100));
        p.beginReadBack();
        p.readBackPage(0, 0, 8.5, 11);
        p.readBackSnippet(1, 0, 0, 0, 1, 1, 2.5, 1, 1, "x");
        p.endReadBack();
        QCOMPARE(p.currentUse()->angle(), QStringLiteral("NAN"));
        // "NAN" counts as no rotation when the publication is pushed.
        QVERIFY(pushed(p).value(0).contains(",[1.0,0.0,0.0,1.0,"));
    }

    void readBackRefusesHugeNumbers()
    {
        Publication p;
        QSignalSpy notices(&p, &Publication::notice);
        p.beginReadBack();
        p.readBackPage(0, 0, 8.5, 11);
        p.readBackSnippet(2000000000, 0, 0, 0, 1, 1, 1, 1, 1, "x");
        p.readBackSnippet(0, 0, 0, 0, 1, 1, 1, 1, 1, "ignored");
        p.readBackSnippet(2, 0, 0, 0, 1, 1, 1, 1, 1, "kept");
        p.endReadBack();
        QCOMPARE(notices.count(), 1);
        QCOMPARE(p.streams(), (QList<QByteArray>{"", "kept"}));
        QCOMPARE(p.page(0)->uses().size(), std::size_t(1));
    }

    void updateSharesGeometryAndAngle()
    {
        Publication p;
        addExactPage(p);
        SnippetUse *first = placeText(p, "s", Inches{1, 1, 2, 2});
        p.setAngle(first, QStringLiteral("30"));
        p.setReloc(first, QStringLiteral("1"));
        addExactPage(p);
        addExactPage(p);
        p.setChooserIndex(0);
        SnippetUse *third = p.insertChosenSnippet();
        QCOMPARE(third->angle(), QStringLiteral("30.00"));
        QCOMPARE(third->geometry(), first->geometry());
        QCOMPARE(third->reloc(), QStringLiteral("0"));  // reloc belongs to each window
        QVERIFY(third->rotated());

        p.setGeometry(first, first->geometry().translated(40, 30));
        QVERIFY(third->geometry() != first->geometry());  // moving alone shares nothing
        p.updateUse(first);
        QCOMPARE(third->geometry(), first->geometry());
        QCOMPARE(p.usesOf(1).size(), std::size_t(2));
        p.closeUse(third);
        QCOMPARE(p.usesOf(1).size(), std::size_t(1));
        QCOMPARE(p.stream(1), QByteArray("s"));  // closing keeps the stream
    }

    void snippetButton()
    {
        Publication p;
        QVERIFY(!p.insertChosenSnippet());  // without pages nothing happens
        addExactPage(p);
        // "New" selected: a fresh number, an empty stream, 55,55 300x300.
        SnippetUse *one = p.insertChosenSnippet();
        QCOMPARE(one->number(), 1);
        QCOMPARE(one->geometry(), QRect(55, 55, 300, 300));
        QCOMPARE(one->angle(), QStringLiteral("0.00"));
        QCOMPARE(p.chooser(), (QStringList{"1", "New"}));
        QCOMPARE(p.chooserIndex(), 0);
        // The same number again on the same page only raises its window.
        p.setModified(false);
        QSignalSpy raised(&p, &Publication::useRaised);
        QCOMPARE(p.insertChosenSnippet(), one);
        QCOMPARE(raised.count(), 1);
        QVERIFY(p.isModified());
        QCOMPARE(p.page(0)->uses().size(), std::size_t(1));
    }

    void deletingPages()
    {
        Publication p;
        addExactPage(p);
        p.dropFile("a", QPoint(1, 1));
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
        QCOMPARE(p.dropFile("b", QPoint(1, 1))->number(), 1);  // numbering starts again
    }

    void layoutResetsBadFields()
    {
        Publication p;
        p.setTabArea(QSize(800, 500));
        p.setPageFields(QStringLiteral("wide"), QStringLiteral("0.0001"));
        p.addPage();
        QCOMPARE(p.widthField(), QStringLiteral("8.5"));
        QCOMPARE(p.heightField(), QStringLiteral("10.5"));
        QCOMPARE(p.page(0)->caption(1), QStringLiteral("Page: 1 (8.5\" x 10.5\")"));
    }

    void pictureWindowsShrink()
    {
        const QString jpeg = dir_.filePath(QStringLiteral("thumb.jpeg"));
        QVERIFY(QImage(64, 32, QImage::Format_RGB32).save(jpeg, "JPEG"));
        Publication p;
        addExactPage(p);
        SnippetUse *use = p.dropFile(QFile::encodeName(jpeg), QPoint(20, 120));
        // 125 by 125, keeping the bottom edge of the 294 by 286 drop.
        QCOMPARE(use->geometry(), QRect(20, 120 + 286 - 125, 125, 125));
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

// SPDX-License-Identifier: Apache-2.0
// Text styles written as stream statements and read back, without a
// screen: every style the text toolbar can set comes back from the lines
// it writes, a selection's passages leave the text after it as it was, and
// the user's own lines are kept.
#include "composertest.h"
#include "model/textstyle.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace composer;

Q_DECLARE_METATYPE(composer::TextStyle)

namespace {

TextStyle styled(TextFamily family, double size, bool bold, bool italic, TextColour colour, TextAlign align, double leading,
                 bool flow)
{
    TextStyle s;
    s.family = family;
    s.size = size;
    s.bold = bold;
    s.italic = italic;
    s.colour = colour;
    s.align = align;
    s.leading = leading;
    s.flow = flow;
    return s;
}

}  // namespace

class TextStyleTest : public QObject {
    Q_OBJECT

private slots:
    void snippetStyleWrittenAndReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextStyle>("style");
        QTest::addColumn<QString>("written");
        const QString body = QStringLiteral("Dear reader,\npdf(\" 0 0 1 rg \")blue words\n");
        QTest::newRow("bold Times, centred")
            << body << styled(TextFamily::Times, 24, true, false, TextColour{}, TextAlign::Center, 28, false)
            << QStringLiteral("wrap(center)\npdf(\" /F6 24 Tf 28 TL 0 0 0 rg \")\n") + body;
        QTest::newRow("italic Courier, red, flowing")
            << body
            << styled(TextFamily::Courier, 9.5, false, true, TextColour{255, 0, 0}, TextAlign::Justify, 11.5, true)
            << QStringLiteral("wrap(justify, flow)\npdf(\" /F3 9.5 Tf 11.5 TL 1 0 0 rg \")\n") + body;
        QTest::newRow("bold italic Helvetica, left")
            << body << styled(TextFamily::Helvetica, 10, true, true, TextColour{}, TextAlign::Left, 12, false)
            << QStringLiteral("wrap(left)\npdf(\" /F12 10 Tf 12 TL 0 0 0 rg \")\n") + body;
        // The starting look needs no pdf line, and lines as written no wrap.
        QTest::newRow("only the alignment")
            << body << styled(TextFamily::Helvetica, 10, false, false, TextColour{}, TextAlign::Right, 12, false)
            << QStringLiteral("wrap(right)\n") + body;
        QTest::newRow("Symbol, lines as written")
            << body << styled(TextFamily::Symbol, 14, false, false, TextColour{}, TextAlign::Off, 16, false)
            << QStringLiteral("pdf(\" /F13 14 Tf 16 TL 0 0 0 rg \")\n") + body;
        // Lines styling wrote before are replaced, not added to.
        QTest::newRow("restyled")
            << QStringLiteral("wrap(left, flow)\n  pdf(\" /F6 24 Tf 28 TL 0.5 0.5 0.5 rg \")\n") + body
            << styled(TextFamily::ZapfDingbats, 12, false, false, TextColour{0, 128, 0}, TextAlign::Left, 14, false)
            << QStringLiteral("wrap(left)\npdf(\" /F14 12 Tf 14 TL 0 0.502 0 rg \")\n") + body;
        // A pdf line that does more than style text is the user's own.
        QTest::newRow("the user's pdf line kept")
            << QStringLiteral("pdf(\" ET 0 0 72 72 re f BT \")\nText")
            << styled(TextFamily::Helvetica, 10, false, false, TextColour{}, TextAlign::Left, 12, false)
            << QStringLiteral("wrap(left)\npdf(\" ET 0 0 72 72 re f BT \")\nText");
    }

    void snippetStyleWrittenAndReadBack()
    {
        QFETCH(QString, text);
        QFETCH(TextStyle, style);
        QFETCH(QString, written);
        const QString result = withSnippetStyle(text, style);
        QCOMPARE(result, written);
        const TextStyle back = snippetStyle(result);
        QVERIFY(back == style);
        // Styling again with the style read back changes nothing.
        QCOMPARE(withSnippetStyle(result, snippetStyle(result)), result);
    }

    void styleInForceAtTheCaret()
    {
        const QString text = QStringLiteral("wrap(justify)\npdf(\" /F10 14 Tf 16 TL \")\nOne pdf(\"/F5 9 Tf 1 0 0 rg\")two\n"
                                            "wrap(off)\nthree");
        TextStyle s = styleAt(text, 0);
        QVERIFY(s == TextStyle{});
        s = styleAt(text, static_cast<int>(text.indexOf(u"One")));
        QCOMPARE(s.fontNumber(), 10);
        QCOMPARE(s.size, 14.0);
        QCOMPARE(s.leading, 16.0);
        QCOMPARE(s.align, TextAlign::Justify);
        s = styleAt(text, static_cast<int>(text.indexOf(u"two")));
        QCOMPARE(s.fontNumber(), 5);
        QCOMPARE(s.size, 9.0);
        QCOMPARE(s.colour, (TextColour{255, 0, 0}));
        QCOMPARE(s.leading, 16.0);
        s = styleAt(text, static_cast<int>(text.indexOf(u"three")));
        QCOMPARE(s.align, TextAlign::Off);
        QCOMPARE(s.fontNumber(), 5);
    }

    // A selection styled: in force inside it, the old style back after it,
    // and a passage never starts a line (it would be read as a statement
    // line, taking the text after it with it).
    void selectionSurroundedByPassages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("written");
        const QString red = QStringLiteral("pdf(\" /F10 10 Tf 12 TL 1 0 0 rg \")");
        const QString back = QStringLiteral("pdf(\" /F9 10 Tf 12 TL 0 0 0 rg \")");
        QTest::newRow("inside a line") << QStringLiteral("wrap(left)\nA bold word here") << QStringLiteral("bold")
                                       << QStringLiteral("wrap(left)\nA ") + red + "bold" + back + " word here";
        QTest::newRow("a whole line") << QStringLiteral("First\nSecond\nThird") << QStringLiteral("Second")
                                      << QStringLiteral("First\n") + red + "\nSecond" + back + "\nThird";
        QTest::newRow("over lines") << QStringLiteral("First\nSecond\nThird") << QStringLiteral("st\nSec")
                                    << QStringLiteral("Fir") + red + "st\nSec" + back + "ond\nThird";
    }

    void selectionSurroundedByPassages()
    {
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(QString, written);
        TextStyle redBold;
        redBold.bold = true;
        redBold.colour = {255, 0, 0};
        const int start = static_cast<int>(text.indexOf(selected));
        const int end = start + static_cast<int>(selected.size());
        const QString result = withPassageStyle(text, start, end, redBold);
        QCOMPARE(result, written);
        const int inside = static_cast<int>(result.indexOf(selected));
        TextStyle there = styleAt(result, inside);
        there.align = redBold.align;
        QVERIFY(there == redBold);
        // The text after the selection is set as it was.
        const TextStyle atEnd = styleAt(result, static_cast<int>(result.size()));
        QCOMPARE(atEnd.fontNumber(), styleAt(text, static_cast<int>(text.size())).fontNumber());
        QCOMPARE(atEnd.colour, styleAt(text, static_cast<int>(text.size())).colour);
    }

    void includedFileOfAStream_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("made by the composer") << includingStream("cover.txt") << QByteArray("cover.txt");
        QTest::newRow("quotes and backslashes")
            << includingStream("my \"best\" \\ text.txt") << QByteArray("my \"best\" \\ text.txt");
        QTest::newRow("styled, CR LF")
            << QByteArray("wrap(center, flow)\r\npdf(\" /F6 24 Tf 28 TL 0 0 0 rg \")\r\ninclude(\"a.txt\")\r\n")
            << QByteArray("a.txt");
        QTest::newRow("text beside it") << QByteArray("wrap(left)\r\ninclude(\"a.txt\")\r\nmore") << QByteArray();
        QTest::newRow("two files") << QByteArray("include(\"a.txt\")\ninclude(\"b.txt\")") << QByteArray();
        QTest::newRow("plain text") << QByteArray("cover.txt") << QByteArray();
    }

    void includedFileOfAStream()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, file);
        QCOMPARE(includedFile(stream), file);
    }

    // An include line cannot hold a name with a line break: such a file is
    // named by the stream itself, and styling leaves it so rather than
    // turning its name into text.
    void aFileNamedAcrossLinesStaysNamed()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray name = QFile::encodeName(dir.path()) + "/two\nlines.txt";
        composertest::writeBytes(QFile::decodeName(name), "Its text\n");
        QCOMPARE(droppedFileStream(name), name);
        TextStyle bold;
        bold.bold = true;
        QVERIFY(!styledStream(name, bold));
        QVERIFY(!withPageNumber(name));
        const QByteArray plain = QFile::encodeName(dir.path()) + "/plain.txt";
        composertest::writeBytes(QFile::decodeName(plain), "Its text\n");
        QCOMPARE(droppedFileStream(plain), includingStream(plain));
        QVERIFY(styledStream(plain, bold));
    }
};

QTEST_GUILESS_MAIN(TextStyleTest)
#include "textstyle_test.moc"

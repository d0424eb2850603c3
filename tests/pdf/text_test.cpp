// SPDX-License-Identifier: Apache-2.0
// Text snippets: how stream lines become the content of a Form XObject.
#include "pdf/formcontent.h"
#include "pdf/textconvert.h"
#include "sim/reader.h"
#include "sim/streamlook.h"
#include "pdftest.h"
#include "pdftest_folder.h"

#include <gtest/gtest.h>

#include <random>

using namespace kordoc;
using namespace kordoc::pdftest;

namespace {

constexpr std::string_view opening = "BT\n12 TL\n /F9 10 Tf\n1 0 0 1 0.00 132.00 Tm\n";

// The stream data of snippet 1's form (object 21 when nothing comes
// before it), and a check that its /Length counts the bytes as written.
std::string formData(const std::string &pdf, std::uint32_t number = 21)
{
    const std::string raw = rawObject(pdf, number);
    const std::size_t length = raw.find("/Length ");
    const std::size_t data = raw.find(">>\r\nstream\r\n");
    const std::size_t end = raw.rfind("endstream\r\nendobj\r\n");
    if (length == std::string::npos || data == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "object " << number << " is no form: " << raw.substr(0, 200);
        return {};
    }
    EXPECT_EQ(std::stoul(raw.substr(length + 8)), end - data - 12) << "/Length of object " << number;
    return lf(raw.substr(data + 12, end - data - 12));
}

}  // namespace

using TextSnippets = InFolder;

TEST_F(TextSnippets, HelloHeadAndContent)
{
    put("s.txt", "Hello\n");
    const std::string pdf =
        producePdf({R"(snippet(1,0,[0,0,5.5,2],[1,0,0,1,1,7],"s.txt"))", "apage([paper(0,0,8.5,11)],[1])"});
    const std::string form = object(pdf, 21);
    EXPECT_EQ(form.substr(0, form.find("/Length ")),
              "<</Type /XObject /Subtype /Form /FormType 1 /Name /Snip1 /BBox [ 0 0 396 144 ] /Matrix [ 1.00 0.00 "
              "0.00 1.00 72.00 504.00 ]  /Resources \n    <<\n\n/Font 20 0 R\n    >>\n  ");
    EXPECT_EQ(formData(pdf), "BT\n12 TL\n /F9 10 Tf\n1 0 0 1 0.00 132.00 Tm\n(Hello)Tj T*\nET\n\n");
    const std::string data = "BT\n12 TL\n /F9 10 Tf\n1 0 0 1 0.00 132.00 Tm\n(Hello)Tj T*\nET\n\n";
    EXPECT_NE(form.find("/Length " + std::to_string(test::crlf(data).size()) + ">>\nstream\n"), std::string::npos);
}

// Each stream (a file, as the composer writes them) and the text lines it
// gives between the opening of the text object and "ET".
TEST_F(TextSnippets, LinesAndStatementsTable)
{
    put("ops.txt", "0 1 0 rg\r\n");
    struct Case {
        const char *name;
        std::string stream;
        std::string fonts;  // before "BT"
        std::string lines;
    };
    const Case cases[] = {
        {"parentheses", "Hello (world)\n", "", "(Hello \\(world\\))Tj T*\n"},
        {"inline passage", "Total pdf(\"1 0 0 rg\")(net)\n", "", "(Total )Tj 1 0 0 rg (\\(net\\))Tj T*\n"},
        {"two passages", "a pdf(\"1 g\")b pdf(\"0 g\")c\n", "", "(a )Tj 1 g (b )Tj 0 g (c)Tj T*\n"},
        {"passage without end disappears", "A\nbad pdf(\"x\nB\n", "", "(A)Tj T*\n(B)Tj T*\n"},
        {"backslash and quote", "a\\b say \"hi\"\n", "", "(a\\\\b say \\42hi\\42)Tj T*\n"},
        {"tab and bytes above 127", "a\tb\xE9\xFF\n", "", "(a\tb\xE9\xFF)Tj T*\n"},
        {"empty line keeps its space", "A\n\nB\n", "", "(A)Tj T*\n()Tj T*\n(B)Tj T*\n"},
        {"last line without line feed", "A\nB", "", "(A)Tj T*\n(B)Tj T*\n"},
        {"pdf statement has no line feed", "pdf(\"0 0 1 rg\")\n(Blue)\n", "", "0 0 1 rg(\\(Blue\\))Tj T*\n"},
        {"word after a statement is dropped", "pdf(\"0 0 1 rg\") red\nX\n", "", "0 0 1 rg(X)Tj T*\n"},
        {"usefont goes before BT", "A\nusefont(5,12)\nB\n", "/F5 12 Tf\n", "(A)Tj T*\n(B)Tj T*\n"},
        {"only statements", "pdf(\" 0 0 1 rg \")\nusefont(2,8)\n", "/F2 8 Tf\n", " 0 0 1 rg "},
        {"pdf text naming a file", "pdf(\"ops.txt\")\nGreen\n", "", "0 1 0 rg\n(Green)Tj T*\n"},
        {"a CR written in a pdf statement's string goes", "pdf(\"0 0\\r 1 rg \")\nB\n", "", "0 0 1 rg (B)Tj T*\n"},
        {"CR LF written in a pdf statement's string is a line end", "pdf(\"\\r\\n0 g\\r\\n\")\nB\n", "",
         "\n0 g\n(B)Tj T*\n"},
        {"statement look-alike is text", "pdfx(\"a\")\nlink(oops)\n", "", "(pdfx\\(\\42a\\42\\))Tj T*\n(link\\(oops\\))Tj T*\n"},
        {"notes and links show nothing", "textannotation([0,0,1,1],\"\",\"n\")\nSeen\n", "", "(Seen)Tj T*\n"},
        // Operators that end in a regular character are kept apart from
        // a regular one that follows (and from anything after a comment).
        {"last statement's operators and ET", "A\npdf(\"/F13 12 Tf\")", "", "(A)Tj T*\n/F13 12 Tf\n"},
        {"two statements' operators", "pdf(\"0 g\")\npdf(\"1 0 0 rg\")\nB\n", "", "0 g\n1 0 0 rg(B)Tj T*\n"},
        {"operators before a name", "pdf(\"0 g\")\npdf(\"/F2 8 Tf \")\n", "", "0 g/F2 8 Tf "},
        {"operators ending in a comment", "pdf(\"0 g % grey\")\nB\n", "", "0 g % grey\n(B)Tj T*\n"},
        {"a percent sign in a string is no comment", "pdf(\"(50%) Tj\")\npdf(\" 0 g\")\n", "", "(50%) Tj 0 g\n"},
        {"a file's operators", "pdf(\"ops.txt\")\npdf(\"0 g\")\n", "", "0 1 0 rg\n0 g\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        put("s.txt", c.stream);
        const std::string pdf =
            producePdf({R"(snippet(1,0,[0,0,5.5,2],[1,0,0,1,1,7],"s.txt"))", "apage([paper(0,0,8.5,11)],[1])"});
        const std::uint32_t form = c.name == std::string_view("notes and links show nothing") ? 22 : 21;
        EXPECT_EQ(formData(pdf, form), c.fonts + std::string(opening) + c.lines + "ET\n\n");
    }
}

TEST_F(TextSnippets, InlineStreamsAndNames)
{
    put("a.txt", "from the file a.txt\n");
    struct Case {
        const char *name;
        const char *stream;  // as written in the sim
        std::string data;
    };
    const Case cases[] = {
        {"carriage returns dropped", R"(A\r\nB\rC\r)", std::string(opening) + "(A)Tj T*\n(BC)Tj T*\nET\n\n"},
        {"missing file shows its name", "nosuch.txt", std::string(opening) + "(nosuch.txt)Tj T*\nET\n\n"},
        {"question mark matching no file is text", "?bc", std::string(opening) + "(?bc)Tj T*\nET\n\n"},
        {"question mark matching a file reads it", "?.txt", std::string(opening) + "(from the file a.txt)Tj T*\nET\n\n"},
        {"empty stream", "", "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = producePdf({std::string("snippet(1,0,[0,0,5.5,2],[1,0,0,1,1,7],\"") + c.stream + "\")",
                                            "apage([paper(0,0,8.5,11)],[1])"});
        EXPECT_EQ(formData(pdf), c.data);
    }
    // The empty stream's form: a single line end, /Length 2.
    const std::string pdf = producePdf({R"(snippet(1,0,[0,0,5.5,2],[1,0,0,1,1,7],""))", "apage([],[1])"});
    EXPECT_NE(object(pdf, 21).find("  /Length 2>>\nstream\n\nendstream\nendobj\n"), std::string::npos);
}

TEST(TextConversion, RotatedMatrixKeepsTwoDecimals)
{
    const std::string pdf =
        producePdf({R"(snippet(1,0,[0,0,2,1],[0.866,0.5,-0.5,0.866,1,1],"Turned"))", "apage([paper(0,0,8.5,11)],[1])"});
    EXPECT_NE(object(pdf, 21).find("/BBox [ 0 0 144 72 ] /Matrix [ 0.87 0.50 -0.50 0.87 72.00 72.00 ]  /Resources"),
              std::string::npos);
}

// A line as page content (smoothenstring: passages let through) and as a
// string that is no page content (plainstring: passages left out).
TEST(TextConversion, SmoothenstringTable)
{
    struct Case {
        std::string line;
        bool ok;
        std::string content, plain;
    };
    const Case cases[] = {
        {"", true, "", ""},
        {"plain", true, "plain", "plain"},
        {"Total pdf(\"1 0 0 rg\")(net)", true, "Total )Tj 1 0 0 rg (\\(net\\)", "Total \\(net\\)"},
        {"pdf(\"\")", true, ")Tj  (", ""},
        {"a pdf(\"(x)\")b pdf(\"y\")", true, "a )Tj (x) (b )Tj y (", "a b "},
        {"a pdf(\"x\")b pdf(\"y", false, "", ""},
        {"\\ ( ) \"", true, "\\\\ \\( \\) \\42", "\\\\ \\( \\) \\42"},
        // Before an octal digit the quote's escape takes all three digits,
        // so the digit stays a digit; before others the short form stays.
        {"\"0 \"7 \"8 \"9 \"a", true, "\\0420 \\0427 \\428 \\429 \\42a", "\\0420 \\0427 \\428 \\429 \\42a"},
    };
    for (const Case &c : cases) {
        std::string content = "kept", plain = "kept";
        EXPECT_EQ(pdf::smoothenstring(content, c.line), c.ok) << c.line;
        EXPECT_EQ(content, "kept" + c.content) << c.line;
        EXPECT_EQ(pdf::plainstring(plain, c.line), c.ok) << c.line;
        EXPECT_EQ(plain, "kept" + c.plain) << c.line;
    }
}

// A line of a hundred thousand passages converts without deep recursion.
TEST(TextConversion, HundredThousandPassages)
{
    std::string line, expected;
    for (int i = 0; i < 100000; ++i) {
        line += "a(pdf(\"1 g\")";
        expected += "a\\()Tj 1 g (";
    }
    std::string out;
    ASSERT_TRUE(pdf::smoothenstring(out, line));
    EXPECT_EQ(out, expected);
    line += "pdf(\"";
    out.clear();
    EXPECT_FALSE(pdf::smoothenstring(out, line));
    EXPECT_EQ(out, "");
}

// The form content is built in one scan that copies 16 bytes at a time and
// long lines a piece at a time, and starts again without the carriage
// returns when it meets one: every character that is escaped, ends a line
// or is dropped, at every place relative to those steps, gives what
// converting the stream line by line gives; so do long runs of escapes,
// which the room made ahead of each piece must hold.
TEST(TextConversion, OneScanMatchesLineByLineAtEveryPlace)
{
    const std::vector<double> rect{0, 0, 5.5, 2};
    auto lineByLine = [](std::string_view text) {
        std::string out;
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t lf = std::min(text.find('\n', from), text.size());
            std::string line = "(";
            if (pdf::smoothenstring(line, text.substr(from, lf - from)))
                out += line + ")Tj T*\r\n";
            from = lf + 1;
        }
        return out;
    };
    // Runs of escapes longer than a piece grow the line most: three bytes
    // out for each quote, two for each parenthesis.
    const std::string specials[] = {"\n", "\\", "(", ")", "\"", "\"7", "pdf(\"1 g\")", "pdf(\"open", "\r", "pdf(\"1\r g\")", "\r\n",
                                    std::string(5000, '"') + "7", std::string(4500, '(') + "\\"};
    for (std::size_t length : {1, 15, 16, 17, 31, 32, 33, 4095, 4096, 4097, 9000}) {
        for (const std::string &special : specials) {
            for (std::size_t at = 0; at < length; at += at < 40 || at + 40 > length ? 1 : 997) {
                if (at == 0 && special[0] == 'p')
                    continue;  // a line that starts so is a statement
                std::string text(length, 'x');
                text.replace(at, std::min(special.size(), length - at), special.substr(0, length - at));
                pdf::FormContent content;
                ASSERT_TRUE(content.walk(text, rect));
                const std::string_view body = content.body.view();
                std::string withoutCarriageReturns = text;  // as a text file is read
                std::erase(withoutCarriageReturns, '\r');
                if (withoutCarriageReturns.empty()) {
                    ASSERT_TRUE(body.empty());
                    continue;
                }
                const std::size_t open = body.find(" Tm\r\n");
                ASSERT_NE(open, std::string_view::npos);
                ASSERT_EQ(std::string(body.substr(open + 5, body.size() - open - 5 - 4)), lineByLine(withoutCarriageReturns))
                    << "length " << length << ", " << special << " at " << at;
            }
        }
    }
}

// The scan tells the two parentheses by one comparison of the byte with
// its lowest bit set: every byte value, within the first 16 bytes of a
// line and after them, is escaped exactly when it must be.
TEST(TextConversion, OnlyTheBytesToEscapeAreEscaped)
{
    const std::vector<double> rect{0, 0, 5.5, 2};
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        if (c == '\n' || c == '\r')
            continue;  // they end a line or are dropped
        const std::string escaped = c == '\\' || c == '(' || c == ')' ? std::string("\\") + c
                                    : c == '"'                           ? std::string("\\42")
                                                                         : std::string(1, c);
        for (std::size_t at : {2, 20}) {
            std::string text(40, 'x');
            text[at] = c;
            std::string expected = "(" + text.substr(0, at) + escaped + text.substr(at + 1) + ")Tj T*\r\n";
            pdf::FormContent content;
            ASSERT_TRUE(content.walk(text, rect));
            const std::string_view body = content.body.view();
            const std::size_t open = body.find(" Tm\r\n");
            ASSERT_NE(open, std::string_view::npos);
            EXPECT_EQ(std::string(body.substr(open + 5, body.size() - open - 5 - 4)), expected)
                << "byte " << value << " at " << at;
        }
    }
}

// Forms of streams whose statement lines are known are built from those
// lines: texts of statements, passages, escapes and text lines at random
// give the same content either way, and so does a box without four numbers.
TEST(TextConversion, KnownStatementLinesGiveTheSameContent)
{
    const std::string_view pieces[] = {
        "usefont(2,8)", "usefont(3", " usefont(1,12)", "link([0,0,1,1],\"\",go(1,\"\"))", "pdf(\"1 g\")",
        "a pdf(\"2 g\") b", "pdf", "text (x) \\ \"7", "  annot([0,0,1,1],\"\",\"m\")", "", "p", "$p", "<page>",
    };
    const std::vector<double> boxes[] = {{0, 0, 5.5, 2}, {0, 0, 5.5}};
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        const std::string text = pdftest::randomLines(random, pieces, 10);
        SCOPED_TRACE(text);
        sim::TextLook look;
        sim::lookAtText(text, look);
        for (const std::vector<double> &box : boxes) {
            pdf::FormContent walked, known;
            const bool made = walked.walk(text, box);
            EXPECT_EQ(known.walk(text, box, look.statementLines), made);
            EXPECT_EQ(known.fonts, walked.fonts);
            EXPECT_EQ(known.body.view(), walked.body.view());
        }
    }
}

namespace {

// The text a sim string's escaped bytes stand for, as the reader reads it.
std::string unescaped(const std::string &escaped)
{
    sim::Fact fact;
    EXPECT_TRUE(sim::TermReader("catalog(\"" + escaped + "\")").readFact(fact)) << escaped;
    return std::get<sim::CatalogFact>(fact).text;
}

// What the annotation pass finds each line of a text that may be a
// statement to be.
std::vector<pdf::LineVerdict> verdictsOf(const std::string &text)
{
    sim::TextLook look;
    sim::lookAtText(text, look);
    std::vector<pdf::LineVerdict> verdicts;
    for (std::uint32_t start : look.statementLines) {
        sim::Statement st;
        const bool read =
            sim::TermReader(std::string_view(text).substr(start, text.find('\n', start) - start)).readStatement(st);
        verdicts.push_back(read ? pdf::verdictOf(st) : pdf::LineVerdict::Text);
    }
    return verdicts;
}

// A form made from a stream's escaped text is the one made from its text,
// whether its statement lines are read again or their verdicts are given
// (and then the lines it takes for statements are those the text's look
// finds, in order).
void expectSameFromEscaped(const std::string &escaped, const std::vector<double> &box)
{
    const std::string text = unescaped(escaped);
    pdf::FormContent fromText, fromEscaped, withVerdicts;
    const bool made = fromText.walk(text, box);
    EXPECT_EQ(fromEscaped.walkEscaped(escaped, box), made) << escaped;
    EXPECT_EQ(fromEscaped.fonts, fromText.fonts) << escaped;
    EXPECT_EQ(fromEscaped.body.view(), fromText.body.view()) << escaped;
    EXPECT_EQ(withVerdicts.walkEscaped(escaped, box, verdictsOf(text)), made) << escaped;
    EXPECT_EQ(withVerdicts.fonts, fromText.fonts) << escaped;
    EXPECT_EQ(withVerdicts.body.view(), fromText.body.view()) << escaped;
}

}  // namespace

// A stream left in its sim file is converted from its escaped bytes, its
// escapes undone on the way (and its statement lines taken as the
// annotation pass found them): statements, passages and every escape, in
// lines at random and at every place relative to the scan's 16-byte steps
// and pieces, give the content its text gives. An escaped backslash before
// an "n" or a quote is no line end and no quote.
TEST(TextConversion, EscapedTextGivesTheSameContent)
{
    const std::string_view pieces[] = {
        "usefont(2,8)", " usefont(1,12)", "link([0,0,1,1],\\\"\\\",go(1,\\\"\\\"))", "pdf(\\\"1 g\\\")",
        "a pdf(\\\"2 g\\\") b", "pdf(\\\"open", "pdf", "text (x) \\\\ \\\"7 \\x", "annot\\\\n", "",
        "\\\\\\\"", "pdf(\\\"a\\\\\\\")\\\") z", "usefont(2,8)\\\\", "  annot([0,0,1,1],\\\"\\\",\\\"m\\\")",
    };
    const std::vector<double> boxes[] = {{0, 0, 5.5, 2}, {0, 0, 5.5}};
    std::mt19937 random(17);
    for (int round = 0; round < 2000; ++round) {
        std::string escaped;
        for (char c : pdftest::randomLines(random, pieces, 10))
            escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
        for (const std::vector<double> &box : boxes)
            expectSameFromEscaped(escaped, box);
    }
    const std::string specials[] = {"\\n", "\\\\", "(", ")", "\\\"", "\\\"7", "\\x", "\\\\n", "\\\\\\\"",
                                    "pdf(\\\"1 g\\\")", "pdf(\\\"open", "\\\\\\n",
                                    [] {
                                        std::string run;
                                        for (int i = 0; i < 2500; ++i)
                                            run += "\\\"";
                                        return run + "7";
                                    }(),
                                    std::string(4500, '(') + "\\\\"};
    for (std::size_t length : {1, 15, 16, 17, 31, 32, 33, 4095, 4096, 4097, 9000})
        for (const std::string &special : specials)
            for (std::size_t at = 0; at < length; at += at < 40 || at + 40 > length ? 1 : 997) {
                std::string escaped(length, 'x');
                escaped.insert(at, special);
                expectSameFromEscaped(escaped, {0, 0, 5.5, 2});
            }
}

// A box without four numbers makes no content; a stream that is empty once
// its carriage returns are gone has none to make and is no failure.
TEST(TextConversion, BoxWithoutFourNumbers)
{
    const std::vector<double> box{0, 0, 5.5};
    const std::pair<std::string_view, bool> cases[] = {{"", true}, {"\r\r", true}, {"\ra", false}, {"a", false}};
    for (const auto &[text, made] : cases) {
        pdf::FormContent content;
        EXPECT_EQ(content.walk(text, box), made) << text.size();
        EXPECT_TRUE(content.body.view().empty());
    }
}

TEST_F(TextSnippets, FormsListEveryPicture)
{
    copyFixture("rgb16x8.jpg", dir.file("one.jpg"));
    copyFixture("gray16.jpg", dir.file("two.jpg"));
    const std::string pdf = producePdf(
        {R"(snippet(1,0,[0,0,1,1],[1,0,0,1,0,0],"First"))", R"(snippet(2,0,[0,0,16,8],[1,0,0,1,0,0],"one.jpg"))",
         R"s(snippet(3,0,[0,0,1,1],[1,0,0,1,0,0],"pdf(\" /Snip1 Do \")"))s",
         R"(snippet(4,0,[0,0,16,16],[1,0,0,1,0,0],"two.jpg"))", "apage([],[1,3])"});
    // Renumbered: pictures 1 and 2 (objects 21, 22), texts 3 and 4 (23, 24).
    const std::string resources =
        "  /Resources \n    <<\n         /XObject <<\n       /Snip1 21 0 R\n       /Snip2 22 0 R\n                >>\n"
        "/Font 20 0 R\n    >>\n";
    EXPECT_NE(object(pdf, 23).find(resources), std::string::npos) << object(pdf, 23);
    EXPECT_NE(object(pdf, 24).find(resources), std::string::npos) << object(pdf, 24);
}

TEST_F(TextSnippets, ReaderSeesTheLinesInOrder)
{
    put("s.txt", "First line\nSecond pdf(\"0 0 1 rg\")line\n\nThird line (last)\nAgent \"007\" and \"9\"\n");
    const std::string path = dir.file("text.pdf");
    produceAt(simDocument({R"(snippet(1,0,[0,0,6,3],[1,0,0,1,1,7],"s.txt"))", "apage([paper(0,0,8.5,11)],[1])"}),
              path);
    const std::string text = test::pdfText(path);
    const std::size_t first = text.find("First line"), second = text.find("Second"), third = text.find("Third line (last)");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_NE(third, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(text.find("line", second), std::string::npos);
    // A quote before a digit stays a quote, and the digit stays.
    EXPECT_NE(text.find("Agent \"007\" and \"9\""), std::string::npos) << text;
}

// Snippets that cannot become forms: no object, and the page still names it.
TEST(TextSnippetsWithoutForm, UnusedOrMalformed)
{
    const std::string pdf = producePdf({R"(snippet(1,0,[0,0,1,1],[1,0,0,1,0,0],"Used"))",
                                        R"(snippet(2,0,[0,0,1,1],[1,0,0,1,0,0],"Unused"))", "apage([],[1])"});
    EXPECT_EQ(count(pdf, "/Subtype /Form"), 1u) << "a snippet no page uses gets no form";
    EXPECT_NE(object(pdf, 21).find("/Name /Snip1 "), std::string::npos);
    const std::string bad = producePdf({R"(snippet(1,0,[0,0,1],[1,0,0,1,0,0],"Bad box"))",
                                        R"(snippet(2,0,[0,0,1,1],[1,0,0,1,0],"Bad matrix"))",
                                        R"(snippet(3,0,[0,0,1,1],[1,0,0,1,0,0],"Good"))", "apage([],[3])"});
    EXPECT_FALSE(hasObject(bad, 21));
    EXPECT_FALSE(hasObject(bad, 22));
    EXPECT_TRUE(hasObject(bad, 23));
}

// Symbol and ZapfDingbats text is drawn: their codes name their own glyphs
// (a b g d p are alpha beta gamma delta pi in Symbol; digits are dingbats).
TEST_F(TextSnippets, SymbolAndDingbatsShowWhereTheirTextStands)
{
    put("symbols.txt", "pdf(\" /F13 24 Tf 28 TL \")\nabgdp\n");
    put("dingbats.txt", "pdf(\" /F14 24 Tf 28 TL \")\n3456\n");
    // Each text in a box of its own: 0.5 in from the left and 1 in (Symbol)
    // or 3 in (dingbats) from the top of an 8 by 4 inch page.
    const std::string pdf = dir.file("fonts.pdf");
    produceAt(simDocument({R"(snippet(1,0,[0,0,4,1],[1,0,0,1,0.5,2],"symbols.txt"))",
                           R"(snippet(2,0,[0,0,4,1],[1,0,0,1,0.5,0],"dingbats.txt"))",
                           "apage([paper(0,0,8,4)],[1,2])"}),
              pdf);
    const Rendering page = renderPage(pdf);
    ASSERT_EQ(page.width, 576);
    ASSERT_EQ(page.height, 288);
    // The first baseline stands 12 points below each box's top; 24 point
    // glyphs reach about 18 points above it.
    EXPECT_GT(page.darkPixels(36, 72, 200, 102), 150) << "the Symbol line is blank";
    EXPECT_GT(page.darkPixels(36, 216, 200, 246), 150) << "the ZapfDingbats line is blank";
    EXPECT_EQ(page.darkPixels(300, 0, 576, 288), 0) << "nothing is drawn right of the texts";
}

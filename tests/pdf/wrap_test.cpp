// SPDX-License-Identifier: Apache-2.0
// Text set in its box by wrap and pagenumber statements, checked where a
// reader finds it: the word boxes pdftotext gives for the produced PDF.
#include "sim/autopages.h"
#include "sim/console.h"
#include "sim/reader.h"
#include "sim/runreport.h"
#include "pdftest.h"
#include "pdftest_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

using namespace kordoc;
using namespace kordoc::pdftest;

namespace {

// A word as the reader places it, in points from the page's top left.
struct Word {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
    double width() const { return xMax - xMin; }
};

std::string attribute(const std::string &line, const std::string &name)
{
    const std::size_t at = line.find(name + "=\"");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + name.size() + 2;
    return line.substr(from, line.find('"', from) - from);
}

std::vector<Word> readWords(const std::string &pdf)
{
    const test::CommandResult r = test::runCommand("pdftotext -bbox " + test::shellQuoted(pdf) + " - 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<Word> words;
    std::istringstream in(r.output);
    int page = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find("<page ") != std::string::npos)
            ++page;
        if (line.find("<word ") == std::string::npos)
            continue;
        Word w;
        w.page = page;
        w.xMin = std::stod(attribute(line, "xMin"));
        w.yMin = std::stod(attribute(line, "yMin"));
        w.xMax = std::stod(attribute(line, "xMax"));
        w.yMax = std::stod(attribute(line, "yMax"));
        const std::size_t open = line.find('>') + 1;
        w.text = line.substr(open, line.rfind("</word>") - open);
        words.push_back(w);
    }
    return words;
}

// The words of a page between two heights, as lines (by their baselines'
// order), each left to right.
std::vector<std::vector<Word>> linesOf(const std::vector<Word> &words, int page, double top, double bottom)
{
    std::map<long, std::vector<Word>> byHeight;
    for (const Word &w : words)
        if (w.page == page && w.yMin >= top - 0.5 && w.yMax <= bottom + 0.5)
            byHeight[std::lround(w.yMax * 4)].push_back(w);
    std::vector<std::vector<Word>> lines;
    for (auto &[height, line] : byHeight) {
        std::sort(line.begin(), line.end(), [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> split(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The PDF of sim lines, made as korgen makes it, in the test's folder.
std::string make(const std::string &name, std::initializer_list<std::string_view> lines)
{
    const std::string path = name + ".pdf";
    produceAt(simDocument(lines), path);
    return path;
}

class Collect : public Console {
public:
    std::string text;
    void print(std::string_view t) override { text += t; }
};

}  // namespace

using Wrapped = InFolder;

// Each paragraph's lines lie within the box, each line took every word that
// fit (the next one would not have), and the alignment puts each line where
// it belongs, within a point: against the left edge, the right edge, around
// the middle, or (justified) across the whole width but for the last line.
TEST_F(Wrapped, ParagraphsAgainstTheWidths)
{
    const std::string text =
        "Every paragraph is broken at blanks into lines no wider than its box, in the font and size in force at "
        "each word, and the last line of a justified one keeps its natural width as the others are stretched to "
        "the full width of the box by word spacing";
    struct Case {
        std::string align;
        std::string operators;  // before the paragraph
        double inches;          // box width
        double space;           // the blank's width in the case's font and size
    };
    const Case cases[] = {
        {"left", "", 3, 2.78},
        {"right", " /F5 12 Tf 14 TL ", 2.5, 3.0},
        {"center", " /F1 9 Tf ", 3.5, 5.4},
        {"justify", " /F10 11 Tf ", 3, 3.058},
        // The reader's word boxes leave out the spacing after a word's last
        // glyph: the blank between two boxes takes it.
        {"justify", " /F7 10 Tf 0.5 Tc ", 4, 3.5},
        {"left", " 120 Tz ", 2.75, 3.336},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.align + " with" + c.operators);
        const double left = 72, width = c.inches * 72;
        const std::string ops = c.operators.empty() ? "" : "pdf(\\\"" + c.operators + "\\\")\\n";
        const std::string pdf =
            make("p", {"snippet(1,0,[0,0," + std::to_string(c.inches) + ",6],[1,0,0,1,1,4],\"wrap(" + c.align +
                           ")\\n" + ops + text + "\")",
                       "apage([paper(0,0,8.5,11)],[1])"});
        const auto lines = linesOf(readWords(pdf), 1, 0, 792);
        ASSERT_GE(lines.size(), 3u);
        std::vector<std::string> shown;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const auto &line = lines[k];
            const double xMin = line.front().xMin, xMax = line.back().xMax;
            double natural = -c.space;
            for (const Word &w : line) {
                natural += w.width() + c.space;
                shown.push_back(w.text);
            }
            EXPECT_GE(xMin, left - 0.5) << "line " << k;
            EXPECT_LE(xMax, left + width + 0.5) << "line " << k;
            if (k + 1 < lines.size()) {
                EXPECT_GT(natural + c.space + lines[k + 1].front().width(), width - 1)
                    << "line " << k << " had room for " << lines[k + 1].front().text;
            }
            const bool last = k + 1 == lines.size();
            if (c.align == "left" || c.align == "justify") {
                EXPECT_NEAR(xMin, left, 1) << "line " << k;
            }
            if (c.align == "right") {
                EXPECT_NEAR(xMax, left + width, 1) << "line " << k;
            }
            if (c.align == "center") {
                EXPECT_NEAR((xMin + xMax) / 2, left + width / 2, 1) << "line " << k;
            }
            if (c.align == "justify" && !last) {
                EXPECT_NEAR(xMax, left + width, 1) << "line " << k;
            }
            if (c.align == "justify" && last) {
                EXPECT_LT(xMax, left + width - 5) << "the last line is stretched";
            }
        }
        EXPECT_EQ(shown, split(text));
    }
}

// Fonts and sizes changed by passages inside a paragraph measure the words
// after them; a word wider than the box is broken at the box's width; an
// empty line is an empty paragraph; "off" goes back to a line each.
TEST_F(Wrapped, FontsInsideAParagraphLongWordsAndOff)
{
    const std::string pdf = make(
        "f", {"snippet(1,0,[0,0,2,9],[1,0,0,1,1,1],\"wrap(left)\\nsmall words pdf(\\\" /F6 16 Tf \\\")then large "
              "bold ones pdf(\\\" /F1 8 Tf \\\")and small courier words to end it\\n\\nAn "
              "Unbreakablewordthatismuchwiderthanitsbox follows\\nwrap(off)\\nthis line is not broken whatever "
              "its box says\")",
              "apage([paper(0,0,8.5,11)],[1])"});
    const auto lines = linesOf(readWords(pdf), 1, 0, 792);
    const double left = 72, width = 144;
    std::vector<Word> words;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        EXPECT_LE(lines[k].back().xMax, left + width + 0.5) << lines[k].back().text;
        words.insert(words.end(), lines[k].begin(), lines[k].end());
    }
    // The long word in pieces, each within the width.
    const auto piece = std::find_if(words.begin(), words.end(), [](const Word &w) { return w.text.rfind("Unb", 0) == 0; });
    const auto after = std::find_if(words.begin(), words.end(), [](const Word &w) { return w.text == "follows"; });
    ASSERT_LT(piece, after);
    std::string joined;
    for (auto w = piece; w != after; ++w) {
        joined += w->text;
        EXPECT_LE(w->width(), width + 0.5);
    }
    EXPECT_EQ(joined, "Unbreakablewordthatismuchwiderthanitsbox");
    EXPECT_GE(after - piece, 2);
    // A line of 16 pt bold words takes fewer of them than one of 8 pt
    // Courier, and both stay in the box (above); the empty line and the
    // unbroken one are lines of their own.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines.back().front().text, "this");
    EXPECT_EQ(lines.back().size(), 9u);
    EXPECT_GT(lines.back().back().xMax, left + width) << "wrap(off) keeps the line whole";
    // The blank line: a gap of two leadings between the paragraphs.
    std::size_t an = 0;
    while (an < lines.size() && lines[an].front().text != "An")
        ++an;
    ASSERT_LT(an, lines.size());
    EXPECT_NEAR(lines[an].front().yMax - lines[an - 1].front().yMax, 24, 1);
}

// A text under wrap(..., flow) goes on over generated pages: each page
// gets the repeated header and its own number, every word comes once and
// in order, a page is left only when it is full, and a paragraph cut at a
// page's end keeps its justified last line there.
TEST_F(Wrapped, FlowOverGeneratedPagesWithHeaderAndNumbers)
{
    std::string body = "wrap(justify, flow)\\npdf(\\\" /F5 11 Tf 13 TL 0 0 0.6 rg \\\")\\n";
    std::vector<std::string> words;
    for (int p = 1; p <= 14; ++p) {
        for (int w = 1; w <= 25 + (p * 37) % 60; ++w) {
            words.push_back("p" + std::to_string(p) + "w" + std::to_string(w));
            body += words.back() + (w % 7 == 0 ? "ing " : " ");
            if (w % 7 == 0)
                words.back() += "ing";
        }
        body += "\\n\\n";
    }
    const std::string pdf =
        make("flow", {"snippet(1,1,[0,0,6.5,0.5],[1,0,0,1,1,10],\"wrap(center)\\nThe Header\")",
                      "snippet(2,0,[0,0,6.5,4],[1,0,0,1,1,5],\"" + body + "\")",
                      "snippet(3,1,[0,0,6.5,0.5],[1,0,0,1,1,1],\"wrap(center)\\npagenumber(\\\"Page %p of %n\\\")\")",
                      "apage([paper(0,0,8.5,11)],[1,2,3])"});
    const auto all = readWords(pdf);
    const int pages = all.empty() ? 0 : all.back().page;
    ASSERT_GE(pages, 3);
    std::vector<std::string> shown;
    const double top = 792 - 9 * 72, bottom = 792 - 5 * 72;  // the body's box, from the page's top
    const auto firstLines = linesOf(all, 1, top, bottom);
    ASSERT_FALSE(firstLines.empty());
    const double firstHeight = firstLines.front().front().yMax - firstLines.front().front().yMin;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        std::string header, footer;
        for (const Word &w : all)
            if (w.page == page && w.yMax < 792 - 10 * 72 + 1)
                header += (header.empty() ? "" : " ") + w.text;
            else if (w.page == page && w.yMin > 792 - 1.5 * 72)
                footer += (footer.empty() ? "" : " ") + w.text;
        EXPECT_EQ(header, "The Header");
        EXPECT_EQ(footer, "Page " + std::to_string(page) + " of " + std::to_string(pages));
        const auto lines = linesOf(all, page, top, bottom);
        ASSERT_FALSE(lines.empty());
        for (const auto &line : lines)
            for (const Word &w : line) {
                shown.push_back(w.text);
                // Times at 11 points on every page: the font set before the
                // first goes on after each cut.
                EXPECT_NEAR(w.yMax - w.yMin, firstHeight, 0.05) << w.text;
            }
        if (page == pages)
            continue;
        // Full: another line of 13 points would have passed the bottom.
        EXPECT_GT(lines.back().back().yMax + 13, bottom - 1);
        // A paragraph goes on when the next page starts with a word but its first.
        const auto next = linesOf(all, page + 1, top, bottom);
        ASSERT_FALSE(next.empty());
        const std::string &first = next.front().front().text;
        if (first.substr(first.find('w')) != "w1") {
            EXPECT_NEAR(lines.back().back().xMax, 72 + 6.5 * 72, 1) << "the line before the cut is justified";
        }
    }
    EXPECT_EQ(shown, words);
}

// A footer placed by the author's own pages and repeated on generated ones
// shows each page's number; %% is a percent sign.
TEST_F(Wrapped, PageNumbersOnAReusedFooter)
{
    const std::string pdf =
        make("numbers", {"snippet(1,1,[0,0,3,0.5],[1,0,0,1,4,0.5],\"wrap(right)\\npagenumber(\\\"%p/%n, 100%%\\\")\")",
                         "snippet(2,0,[0,0,6,1],[1,0,0,1,1,8],\"one\\n<page>\\ntwo\\n<page>\\nthree\")",
                         "snippet(3,0,[0,0,6,1],[1,0,0,1,1,8],\"handwritten\")",
                         "apage([paper(0,0,8.5,11)],[1,3])", "apage([paper(0,0,8.5,11)],[2,1])"});
    const auto all = readWords(pdf);
    std::map<int, std::string> footers;
    for (const Word &w : all)
        if (w.yMin > 700)
            footers[w.page] += (footers[w.page].empty() ? "" : " ") + w.text;
    EXPECT_EQ(footers, (std::map<int, std::string>{
                           {1, "1/4, 100%"}, {2, "2/4, 100%"}, {3, "3/4, 100%"}, {4, "4/4, 100%"}}));
}

// Words a wrap statement does not know are reported with the snippet and
// the line as the pages are made, and the statement does nothing; text cut
// off by its box is reported once per snippet after the PDF is written, a
// page number measured as each page shows it. The reports count both.
TEST_F(Wrapped, UnknownWordsAndOverflowAreReported)
{
    sim::Document doc = simDocument(
        {"snippet(1,0,[0,0,1,0.5],[1,0,0,1,1,6],\"wrap(right)\\nwrap(middle)\\none two three four five six seven "
         "eight nine ten\\nwrap(left, spill)\")",
         "snippet(2,0,[0,0,3,3],[1,0,0,1,1,1],\"wrap(left)\\nthis fits\")",
         "snippet(3,0,[0,0,0.12,0.2],[1,0,0,1,7,1],\"wrap(right)\\npagenumber(\\\"%p\\\")\")",
         "apage([paper(0,0,8.5,11)],[1,2,3])", "apage([paper(0,0,8.5,11)],[3])",
         "apage([paper(0,0,8.5,11)],[3])", "apage([paper(0,0,8.5,11)],[3])", "apage([paper(0,0,8.5,11)],[3])",
         "apage([paper(0,0,8.5,11)],[3])", "apage([paper(0,0,8.5,11)],[3])", "apage([paper(0,0,8.5,11)],[3])",
         "apage([paper(0,0,8.5,11)],[3])", "apage([paper(0,0,8.5,11)],[])"},
        false);
    sim::renumber(doc);
    Collect console;
    RunReport report(&console);
    sim::generatepages(doc, &report);
    EXPECT_EQ(console.text,
              "Reading an internal stream and checking for pages\n"
              "Snippet 1: wrap(middle) does nothing: its words are left, center, right, justify or off, then clip or "
              "flow\n"
              "Snippet 1: wrap(left, spill) does nothing: its words are left, center, right, justify or off, then "
              "clip or flow\n"
              "Reading an internal stream and checking for pages\n"
              "Reading an internal stream and checking for pages\n");
    EXPECT_EQ(report.warnings(), 2u);
    // The number box holds one digit, which is all that pages 1 to 9 show
    // (page 10 does not place it): only the first snippet does not fit.
    console.text.clear();
    pdf::ProduceOptions options = pinnedOptions(pdf::Profile::generator(&console));
    options.report = &report;
    const std::string path = "r.pdf";
    produceAt(doc, path, options);
    EXPECT_EQ(report.warnings(), 3u);
    EXPECT_NE(console.text.find("\nSnippet 1 does not fit its box: 2 lines are cut off\n"), std::string::npos)
        << console.text;
    EXPECT_EQ(console.text.find("Snippet 2"), std::string::npos) << console.text;
    EXPECT_EQ(console.text.find("Snippet 3"), std::string::npos) << console.text;
    // wrap(middle) left the right alignment in force.
    const auto lines = linesOf(readWords(path), 1, 0, 792 - 5.5 * 72);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NEAR(lines.front().back().xMax, 144, 1);
}

// A flowing text that no page could hold more of does not make pages
// without end: a box too small for one line, or a page number set first on
// its page and longer than its box, is clipped there and reported.
TEST_F(Wrapped, TextNoPageCanHoldIsClippedNotFlowed)
{
    const std::pair<std::string, std::string> cases[] = {
        {"0.15", R"(wrap(left, flow)\nfirst\nsecond\nthird)"},
        {"0.3", R"(wrap(left, flow)\nintro\n<page>\npagenumber(\"%p %p %p %p %p %p %p %p %p %p %p %p %p %p %p %p\"))"},
    };
    for (const auto &[height, stream] : cases) {
        SCOPED_TRACE(stream);
        const sim::Document doc = simDocument(
            {"snippet(1,0,[0,0,0.5," + height + "],[1,0,0,1,1,6],\"" + stream + "\")", "apage([paper(0,0,8.5,11)],[1])"});
        EXPECT_LE(doc.pages().size(), 2u);
        RunReport report;
        pdf::ProduceOptions options = pinnedOptions();
        options.report = &report;
        produceAt(doc, "small.pdf", options);
        EXPECT_EQ(report.warnings(), 1u);
    }
}

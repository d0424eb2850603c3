// SPDX-License-Identifier: Apache-2.0
// The documentation as a reader meets it: korgen(1) passes both manual page
// checkers, KORGEN.PDF is a sound, complete help document that this very
// korgen makes from the sim in the repository, and the host manual's C host
// is the example the build compiles.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <sstream>

namespace kordoc::test {
namespace {

TEST(ManPage, PassesBothCheckersWithoutAWord)
{
    const std::string page = shellQuoted(KORDOC_MAN_PAGE);
    for (const std::string &command : {"mandoc -T lint -W style " + page, "env -u SOURCE_DATE_EPOCH groff -man -ww -z " + page}) {
        SCOPED_TRACE(command);
        const CommandResult r = runCommand(command);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, "");
    }
}

TEST(HelpDocument, PassesTheReadersAndCoversKorgenInOrder)
{
    ASSERT_EQ(pdfReadersComplaint(KORDOC_HELP_PDF), "");
    const CommandResult info = runCommand("pdfinfo " + shellQuoted(KORDOC_HELP_PDF));
    EXPECT_NE(info.output.find("\nPages:           7\n"), std::string::npos) << info.output;

    // The flowing text numbers its pieces, so "Part N of 6" shows that the
    // automatic pages of the build's korgen worked.
    const std::string text = pdfText(KORDOC_HELP_PDF);
    std::size_t at = 0;
    for (const char *expected :
         {"What korgen does", "korgen first first", "Contents", "Part 1 of 6", "Running korgen", "Usage: INFILE OUTFILE",
          "What korgen prints", "Exit status", "Part 2 of 6", "relative to the current folder",
          "A missing file becomes text", "VELMOR.ERR", "fnt.def", "SOURCE_DATE_EPOCH", "Part 3 of 6", "The six facts",
          "Values", "Part 4 of 6", "Text that flows over pages", "Part 5 of 6", "Stream statements",
          "Fonts and colours", "Notes, movies and links", "Part 6 of 6", "Bookmarks", "Error codes"}) {
        const std::size_t found = text.find(expected, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << expected << "\n" << text;
        at = found;
    }

    // Every code a user can meet is explained.
    std::istringstream errors(readFile(sourcePath("engine/VELMOR.ERR")));
    std::string line;
    while (std::getline(errors, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::string code = line.substr(0, line.find(' '));
        EXPECT_NE(text.find(code), std::string::npos) << "error " << code << " is not in KORGEN.PDF";
    }
}

TEST(HelpDocument, BookmarksAndLinksLeadToItsPages)
{
    const CommandResult outline = runCommand("mutool show " + shellQuoted(KORDOC_HELP_PDF) + " outline");
    ASSERT_EQ(outline.status, 0) << outline.output;
    for (const char *item : {"\"korgen help\"\t#page=1", "\"Running korgen\"\t#page=2", "\"Exit status\"\t#page=2",
                             "\"Files and folders\"\t#page=3", "\"The sim format\"\t#page=4",
                             "\"Pages, snippets and flowing text\"\t#page=5", "\"Stream statements\"\t#page=6",
                             "\"Bookmarks and error codes\"\t#page=7", "\"Error codes\"\t#page=7"})
        EXPECT_NE(outline.output.find(item), std::string::npos) << item << "\n" << outline.output;
    EXPECT_EQ(outline.output.find("warning"), std::string::npos) << outline.output;

    // The contents on the cover link to pages 2 to 7 (page indexes 1 to 6),
    // and the footer of each of those six pages links back to the cover.
    const std::string pdf = readFile(KORDOC_HELP_PDF);
    auto count = [&](const std::string &part) {
        std::size_t n = 0;
        for (std::size_t f = pdf.find(part); f != std::string::npos; f = pdf.find(part, f + 1))
            ++n;
        return n;
    };
    for (int index = 1; index <= 6; ++index)
        EXPECT_EQ(count("/Dest [ " + std::to_string(index) + " /XYZ null null null ] /Border [0 0 0]"), 1u) << index;
    EXPECT_EQ(count("/Dest [ 0 /XYZ null null null ] /Border [0 0 0]"), 6u);
}

// The help text's pages are laid out by hand: a line too many runs past
// the box that holds the text and is cut off, and a heading moved by an
// edit leaves its bookmark pointing elsewhere. Nothing may stand between
// the box's bottom (10.2 inches from the top) and the footer, or right of
// the box; each bookmark into a page shows its heading near the window's
// top.
TEST(HelpDocument, PagesHoldTheirTextAndBookmarksShowTheirHeadings)
{
    const std::string file = shellQuoted(KORDOC_HELP_PDF);
    for (int page = 2; page <= 7; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page);
        for (const char *area : {" -x 0 -y 736 -W 612 -H 13 ", " -x 541 -y 55 -W 71 -H 680 "}) {
            const CommandResult cut = runCommand("pdftotext" + range + area + file + " -");
            ASSERT_EQ(cut.status, 0) << cut.output;
            EXPECT_EQ(cut.output.find_first_not_of(" \n\f"), std::string::npos) << "cut off: " << cut.output;
        }
    }
    const CommandResult outline = runCommand("mutool show " + file + " outline");
    ASSERT_EQ(outline.status, 0) << outline.output;
    const std::regex item(R"re("([^"]+)"\t#page=(\d+)&view=FitH,(\d+))re");
    std::size_t items = 0;
    for (std::sregex_iterator it(outline.output.begin(), outline.output.end(), item), end; it != end; ++it, ++items) {
        const std::string title = (*it)[1];
        const std::string page = (*it)[2];
        const double top = std::stod((*it)[3]);  // from the page's top
        SCOPED_TRACE(title);
        // The heading's first word, at the text's left edge, a little
        // below the window's top.
        const CommandResult words = runCommand("pdftotext -bbox -f " + page + " -l " + page + " " + file + " -");
        const std::regex word("<word xMin=\"72\\.0+\" yMin=\"([0-9.]+)\"[^>]*>" +
                              title.substr(0, title.find(' ')) + "</word>");
        bool found = false;
        for (std::sregex_iterator w(words.output.begin(), words.output.end(), word), end; w != end; ++w) {
            const double below = std::stod((*w)[1]) - top;
            found = found || (below >= 0 && below <= 15);
        }
        EXPECT_TRUE(found) << "no heading just below " << top << " on page " << page;
    }
    EXPECT_GE(items, 1u) << outline.output;
}

// The date a PDF records, as seconds since 1970 when it is written in UTC.
std::time_t creationInstant(const std::string &pdf)
{
    std::smatch m;
    if (!std::regex_search(pdf, m, std::regex(R"(/CreationDate \(D:(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)\+00'00'\))")))
        return -1;
    std::tm tm{};
    tm.tm_year = std::stoi(m[1]) - 1900;
    tm.tm_mon = std::stoi(m[2]) - 1;
    tm.tm_mday = std::stoi(m[3]);
    tm.tm_hour = std::stoi(m[4]);
    tm.tm_min = std::stoi(m[5]);
    tm.tm_sec = std::stoi(m[6]);
    return ::timegm(&tm);
}

TEST(HelpDocument, IsWhatThisKorgenMakesOfTheSimInTheRepository)
{
    const std::string built = readFile(KORDOC_HELP_PDF);
    const std::time_t instant = creationInstant(built);
    ASSERT_GE(instant, 0) << "the build pins the creation date, which is then written in UTC";
    TempDir dir;
    const CommandResult run = runCommand("cd " + shellQuoted(sourcePath("docs/korgen")) + " && SOURCE_DATE_EPOCH=" +
                                         std::to_string(instant) + " " + shellQuoted(KORGEN_BINARY) + " KORGEN " +
                                         shellQuoted(dir.file("again")));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(readFile(dir.file("again.pdf")) == built)
        << "KORGEN.PDF is stale or not reproducible: rebuild it from docs/korgen/KORGEN.sim";
}

TEST(HostManual, TheCHostIsTheExampleTheBuildCompiles)
{
    // The host manual's C example that includes the library's header.
    const std::string readme = readFile(sourcePath("docs/host-programs.md"));
    std::size_t start = readme.find("```c\n/* SPDX-License-Identifier: Apache-2.0 */\n#include \"kordoc.h\"");
    ASSERT_NE(start, std::string::npos);
    start += 5;
    const std::size_t end = readme.find("```\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(readme.substr(start, end - start), readFile(sourcePath("examples/host/hello.c")));
}

}  // namespace
}  // namespace kordoc::test

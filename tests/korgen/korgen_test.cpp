// SPDX-License-Identifier: Apache-2.0
// korgen as a user meets it: the real program, started in a folder of its
// own, judged by what it prints, its exit status and the files it leaves.
#include "exitstatus.h"
#include "korgen_process.h"
#include "sim/errors.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace kordoc::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Compared byte for byte with what korgen prints after its banner on every refused run.
constexpr const char *usageText =
    "Usage: INFILE OUTFILE\nDo NOT specify filename extensions\nINFILE is assumed to have an extension of .sim\n"
    "OUTFILE is always given .pdf extension\nAlso, OUTFILE must NOT be existing\n";

// One page with one line of text: the smallest sim that makes a real PDF.
constexpr const char *helloSim = "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"Hello\")\napage([paper(0,0,8.5,11)],[1])\n";

// One blank between words, as the banner's "Args: [...]" shows them: {"in", "", "out"} gives "in
// out" with two blanks.
std::string joined(const std::vector<std::string> &args)
{
    std::string s;
    for (std::size_t i = 0; i < args.size(); ++i)
        s += (i ? " " : "") + args[i];
    return s;
}

// Each progress mark is printed as two '-' characters: marks(3) is "------".
std::string marks(int count) { return std::string(std::size_t(count) * 2, '-'); }

// Every file of a folder with its bytes, to show that a run left it alone.
std::map<std::string, std::string> folderContent(const std::string &folder)
{
    // Only the folder's own entries, keyed by file name; comparing two maps checks names and bytes
    // at once.
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    // Steps past each match, so matches do not overlap: "aa" in "aaaaa" counts 2.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Standard output is the same for every refusal; standard error says which
// file was the reason, when one was.
TEST(KorgenArguments, RefusedRunsPrintTheUsageTextAndExitTwo)
{
    // files is both what is written before the run and what must still be there, unchanged, after
    // it.
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::map<std::string, std::string> files;
        std::string errors;
    };
    // The s suffix keeps the bytes after the embedded NUL; a plain literal would end the string
    // there.
    const std::string keep = "%PDF-1.2\r\nnot korgen's: keep me\x00\xff\r\n"s;
    const std::vector<Case> cases = {
        {"no arguments", {}, {{"in.sim", helloSim}}, ""},
        {"one word", {"in"}, {{"in.sim", helloSim}}, ""},
        {"the output file exists",
         {"in", "out"},
         {{"in.sim", helloSim}, {"out.pdf", keep}},
         "korgen: out.pdf exists; korgen never overwrites a file\n"},
        {"INFILE written with its extension means in.sim.sim",
         {"in.sim", "out"},
         {{"in.sim", helloSim}},
         "korgen: in.sim.sim: no such file\n"},
        {"the input file is missing, and the output exists",
         {"gone", "in"},
         {{"in.pdf", keep}},
         "korgen: gone.sim: no such file\n"},
        {"OUTFILE is empty", {"in", ""}, {{"in.sim", helloSim}}, ""},
        {"OUTFILE is only white space", {"in", " \t "}, {{"in.sim", helloSim}}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The error file lives in a second folder, so it does not show in folderContent of the
        // run's folder.
        TempDir dir, errors;
        for (const auto &[name, bytes] : c.files)
            writeFile(dir.file(name), bytes);
        KorgenOptions options;
        // With standard error in a file, run.output holds standard output alone, which must be the
        // same for every case.
        options.errorFile = errors.file("stderr");
        const KorgenRun run = runKorgen(dir.path(), c.args, options);
        EXPECT_EQ(run.output, korgenBanner(realFolder(dir.path()), joined(c.args)) + usageText);
        EXPECT_EQ(readFile(errors.file("stderr")), c.errors);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(folderContent(dir.path()), c.files) << "a refused run must not create or change a file";
    }
    // On one terminal the reason stands before the usage text.
    TempDir dir;
    const KorgenRun run = runKorgen(dir.path(), {"gone", "out"});
    EXPECT_EQ(run.output, korgenBanner(realFolder(dir.path()), "gone out") + "korgen: gone.sim: no such file\n" +
                              usageText);
}

// Even a name that already ends in .sim gets .sim appended, so INFILE "x.sim" reads x.sim.sim.
TEST(KorgenArguments, TheExtensionIsAlwaysAppended)
{
    TempDir dir;
    writeFile(dir.file("x.sim.sim"), helloSim);
    const KorgenRun run = runKorgen(dir.path(), {"x.sim", "out"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\nx.sim.sim has been read\n"), std::string::npos) << run.output;
    ASSERT_TRUE(exists(dir.file("out.pdf")));
    EXPECT_EQ(pdfReadersComplaint(dir.file("out.pdf")), "");
}

TEST(KorgenArguments, OutfileIsEverythingAfterTheFirstBlankWithoutLeadingWhiteSpace)
{
    struct Case {
        std::vector<std::string> args;
        std::string pdf;
    };
    // The words reach korgen as separate arguments and the banner shows them joined: "in", "  b
    // c" gives "in   b  c", whose OUTFILE after the first blank, leading white space dropped, is
    // "b  c".
    const std::vector<Case> cases = {
        {{"in", "", "out"}, "out.pdf"},      // two blanks between the names
        {{"in", "\tout"}, "out.pdf"},        // a tab after the blank
        {{"in", "a", "b", "c"}, "a b c.pdf"},  // OUTFILE keeps its inner blanks
        {{"in", "  b  c"}, "b  c.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(joined(c.args));
        TempDir dir;
        writeFile(dir.file("in.sim"), helloSim);
        const KorgenRun run = runKorgen(dir.path(), c.args);
        EXPECT_EQ(run.status, 0) << run.output;
        // rfind at 0 checks that the output begins with the banner; the progress after it is not
        // compared.
        EXPECT_EQ(run.output.rfind(korgenBanner(realFolder(dir.path()), joined(c.args)), 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.pdf + " has been written\n"), std::string::npos) << run.output;
        std::map<std::string, std::string> files = folderContent(dir.path());
        // Two files: the run made nothing but the PDF beside the sim.
        EXPECT_EQ(files.size(), 2u) << "only the sim and " << c.pdf << " may be there";
        ASSERT_TRUE(files.count(c.pdf));
        EXPECT_EQ(pdfReadersComplaint(dir.file(c.pdf)), "");
    }
}

// Options stand before INFILE: help and the versions go to standard
// output, status 0, and nothing is read or written.
TEST(KorgenOptions, HelpAndVersion)
{
    // The library part comes from the KORDOC_LIBRARY_VERSION macro, joined at compile time.
    const std::string version = "korgen 2.01\nlibkordoc " KORDOC_LIBRARY_VERSION "\n";
    struct Case {
        std::vector<std::string> args;
        bool help;
    };
    // Help wins even after --strict and with file names behind it; --version followed by names
    // still reads and writes nothing.
    const std::vector<Case> cases = {
        {{"--help"}, true},           {{"-h"}, true},   {{"--strict", "--help", "in", "out"}, true},
        {{"--version"}, false}, {{"--version", "in", "out"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(joined(c.args));
        TempDir dir, errors;
        writeFile(dir.file("in.sim"), helloSim);
        KorgenOptions options;
        options.errorFile = errors.file("stderr");
        const KorgenRun run = runKorgen(dir.path(), c.args, options);
        EXPECT_EQ(run.status, 0);
        if (c.help) {
            EXPECT_EQ(run.output.rfind("Usage: korgen [--strict] INFILE OUTFILE\n", 0), 0u) << run.output;
            for (const char *option : {"  --strict  ", "  -h, --help  ", "  --version  "})
                EXPECT_NE(run.output.find(option), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(run.output, version);
        }
        EXPECT_EQ(readFile(errors.file("stderr")), "");
        EXPECT_EQ(folderContent(dir.path()).size(), 1u) << "nothing but the sim";
    }
    // After INFILE they are file names, as is a word that is no option.
    TempDir dir;
    writeFile(dir.file("in.sim"), helloSim);
    // After INFILE, "--strict" is OUTFILE, so the run writes --strict.pdf.
    KorgenRun run = runKorgen(dir.path(), {"in", "--strict"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(exists(dir.file("--strict.pdf")));
    // An unknown word before INFILE is taken as INFILE itself, so korgen looks for --strikt.sim
    // and refuses with status 2.
    run = runKorgen(dir.path(), {"--strikt", "in", "out"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("korgen: --strikt.sim: no such file\n" + std::string(usageText)), std::string::npos)
        << run.output;
}

// With --strict a PDF made around what could not be made as the sim asks
// gives status 8; without it, 0. Either way the PDF is written.
TEST(KorgenOptions, StrictTellsAPdfMadeWithWarnings)
{
    struct Case {
        const char *what;
        std::string sim;
        std::string said;  // a line the console shows for it; empty: nothing to warn of
    };
    const std::string page = "apage([paper(0,0,8.5,11)],[1])\n";
    // An empty said makes the find below hold trivially, since find("") returns 0.
    const Case cases[] = {
        {"nothing to warn of", helloSim, ""},
        {"a line skipped", std::string("snipet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"x\")\n") + helloSim,
         "Error 1407 at position: 6 in\n"},
        {"a file the sim names missing", "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"header.txt\")\n" + page,
         "Could not find header.txt, named in\n"},
        {"a file an include line names missing",
         "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"include(\\\"body.txt\\\")\\nHi\")\n" + page,
         "Reading an internal stream and checking for pages\nCould not find body.txt, named in\n"
         "include(\"body.txt\")\n"},
        {"a snippet not made", "snippet(1,0,[0,0,4],[1,0,0,1,1,9],\"Hi\")\n" + page,
         "Snippet \"Hi\" was not made: its box holds 3 numbers, not 4\n"},
        {"no pages", "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"Hi\")\n", "The PDF has no pages: no apage line was read\n"},
        {"text its box cuts off",
         "snippet(1,0,[0,0,1,0.2],[1,0,0,1,1,9],\"wrap(left)\\none two three four five six\")\n" + page,
         "\nSnippet 1 does not fit its box: 1 line is cut off\n"},
        {"a wrap statement that does nothing", "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"wrap(middle)\\nHi\")\n" + page,
         "Reading an internal stream and checking for pages\nSnippet 1: wrap(middle) does nothing: its words are "
         "left, center, right, justify or off, then clip or flow\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (bool strict : {false, true}) {
            TempDir dir;
            writeFile(dir.file("in.sim"), c.sim);
            const KorgenRun run = runKorgen(dir.path(), strict ? std::vector<std::string>{"--strict", "in", "out"}
                                                               : std::vector<std::string>{"in", "out"});
            // Only the combination of --strict and a case that warns gives WrittenWithWarnings;
            // every other run exits 0.
            EXPECT_EQ(run.status, strict && !c.said.empty() ? int(korgen::WrittenWithWarnings) : 0) << run.output;
            EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("out.pdf has been written\n"), std::string::npos) << run.output;
            // The sim without an apage line makes a PDF without pages, whose known complaints are
            // allowed; the others must give none.
            EXPECT_EQ(unexpectedComplaints(dir.file("out.pdf"),
                                           c.sim.find("apage") == std::string::npos ? noPagesComplaints
                                                                                    : std::vector<ExpectedComplaint>{}),
                      "");
        }
    }
}

// A file the sim names that is not there is said once, with the line that
// names it: a stream's or a picture's snippet line as the sim has it, a
// sound's or a movie's statement line as its stream has it. The missing
// picture's name shows in the box the picture would have had.
TEST(KorgenMessages, MissingFilesAreSaidOnceWithTheirLines)
{
    TempDir dir;
    writeFile(dir.file("links.txt"), "link([0,0,1,1],\"\",go(-2,\"8000 Raw chime.raw\"))\n"
                                     "annot([0,1,1,2],\"\",\"320 240 clip.avi\")\nPress\n");
    // Snippets 3 and 4 both name header.txt, but only snippet 3's line is reported; each snippet
    // still shows the missing name as its text, hence two header.txt in the PDF's text.
    writeFile(dir.file("in.sim"), "snippet(3,0,[0,0,4,1],[1,0,0,1,1,9],\"header.txt\")\n"
                                  "snippet(2,0,[0,0,320,240],[0.5,0,0,0.5,1,2],\"sunset.jpg\")\n"
                                  "snippet(1,0,[0,0,4,3],[1,0,0,1,4,5],\"links.txt\")\n"
                                  "snippet(4,0,[0,0,4,1],[1,0,0,1,1,7],\"header.txt\")\n"
                                  "apage([paper(0,0,8.5,11)],[3,2,1,4])\n"
                                  "apage([paper(0,0,8.5,11)],[1])\n");
    const KorgenRun run = runKorgen(dir.path(), {"in", "out"});
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string expected =
        "in.sim has been read\n"
        "Could not find header.txt, named in\nsnippet(3,0,[0,0,4,1],[1,0,0,1,1,9],\"header.txt\")\n"
        "Could not find sunset.jpg, named in\nsnippet(2,0,[0,0,320,240],[0.5,0,0,0.5,1,2],\"sunset.jpg\")\n"
        "Reading an internal stream and checking for pages\n"
        "Reading an internal stream and checking for pages\n"
        "Reading links.txt and checking for pages\n"
        "Reading an internal stream and checking for pages\n"
        "Could not find chime.raw, named in\nlink([0,0,1,1],\"\",go(-2,\"8000 Raw chime.raw\"))\n"
        "Could not find clip.avi, named in\nannot([0,1,1,2],\"\",\"320 240 clip.avi\")\n";
    // Only the banner and the expected lines are compared; the progress marks and the last line
    // after them are left out.
    EXPECT_EQ(run.output.substr(0, korgenBanner(realFolder(dir.path()), "in out").size() + expected.size()),
              korgenBanner(realFolder(dir.path()), "in out") + expected);
    ASSERT_EQ(pdfReadersComplaint(dir.file("out.pdf")), "");
    const std::string text = pdfText(dir.file("out.pdf"));
    EXPECT_EQ(occurrences(text, "header.txt"), 2u) << text;
    EXPECT_NE(text.find("sunset.jpg"), std::string::npos) << text;
}

TEST(KorgenReading, EachBadLineIsReportedAndEveryOtherFactIsUsed)
{
    TempDir dir;
    writeFile(dir.file("in.sim"), "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"First fact\")\n"
                                  "apage([paper(0,0,8.5,11)],[x])\n"
                                  "apage([paper(0,0,8.5,11)],[1])\n"
                                  "apage ([paper(0,0,8.5,11)],[1])\n"
                                  "toc(1,\"T\",go(1,\"\"),0,1,1,sub(1,2))\n"
                                  "snippet(2,0,[0,0,4,1],[1,0,0,1,1,9],\"Last fact\")\n"
                                  "apage([paper(0,0,8.5,11)],[2])\n");
    const KorgenRun run = runKorgen(dir.path(), {"in", "out"});
    // Two pages, two text snippets: a mark per page in the contents pass and
    // in the page pass, one per form, and one per object written (19
    // document objects, the font resources, 2 forms, 2 contents, 2 pages).
    const int progress = 2 + 2 + 2 + (19 + 1 + 2 + 2 + 2);
    // The three rejected lines are reported while reading, before "has been read"; the four other
    // lines still make two pages with both snippets.
    EXPECT_EQ(run.output, korgenBanner(realFolder(dir.path()), "in out") +
                              "Error 1401 at position: 27 in\napage([paper(0,0,8.5,11)],[x])\n"
                              "Error 1407 at position: 6 in\napage ([paper(0,0,8.5,11)],[1])\n"
                              "Error 1409 at position: 33 in\ntoc(1,\"T\",go(1,\"\"),0,1,1,sub(1,2))\n"
                              "in.sim has been read\n"
                              "Reading an internal stream and checking for pages\n"
                              "Reading an internal stream and checking for pages\n" +
                              marks(progress) + "out.pdf has been written\n");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(pdfReadersComplaint(dir.file("out.pdf")), "");
    EXPECT_EQ(pdfPageCount(dir.file("out.pdf")), 2);
    const std::string text = pdfText(dir.file("out.pdf"));
    EXPECT_NE(text.find("First fact"), std::string::npos) << text;
    EXPECT_NE(text.find("Last fact"), std::string::npos) << text;
    // A rejected toc line must leave no trace in the file, not only in the text a reader shows.
    EXPECT_EQ(readFile(dir.file("out.pdf")).find("/Title (T)"), std::string::npos)
        << "the rejected toc line must not have made an outline item";
}

TEST(KorgenReading, BlankLinesCarriageReturnsAndAFinalLineWithoutLineFeed)
{
    TempDir dir;
    // Lines that are empty or only blanks and tabs are skipped, and the trailing CR of a CRLF line
    // does not break a statement.
    writeFile(dir.file("in.sim"), "\n"
                                  "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"Page one\")\r\n"
                                  "\n"
                                  "   \n"
                                  "\t \t\n"
                                  "apage([paper(0,0,8.5,11)],[1])\r\n"
                                  "snippet(2,0,[0,0,4,1],[1,0,0,1,1,9],\"Page two\")\n"
                                  "\n"
                                  "apage([paper(0,0,8.5,11)],[2])");
    const KorgenRun run = runKorgen(dir.path(), {"in", "out"});
    EXPECT_EQ(run.output, korgenBanner(realFolder(dir.path()), "in out") +
                              "in.sim has been read\n"
                              "Reading an internal stream and checking for pages\n"
                              "Reading an internal stream and checking for pages\n" +
                              marks(2 + 2 + 2 + 26) + "out.pdf has been written\n");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(pdfReadersComplaint(dir.file("out.pdf")), "");
    EXPECT_EQ(pdfPageCount(dir.file("out.pdf")), 2) << "the last line, without its line feed, is a page too";
    EXPECT_NE(pdfText(dir.file("out.pdf")).find("Page two"), std::string::npos);
}

// Tests run as root, who can open any file: the unreadable files are made
// unreadable for user 65534, and korgen runs as that user.
class KorgenUnreadable : public ::testing::Test {
protected:
    // whyNobodyCannotRun is empty for a user other than root too; korgen then runs as the test's
    // own user, and mode 0 keeps that owner out as well.
    void SetUp() override
    {
        const std::string why = whyNobodyCannotRun();
        if (!why.empty())
            GTEST_SKIP() << why;
        if (::geteuid() == 0) {
            // As root the folder is given to 65534, so that user can write out.pdf in it.
            ASSERT_EQ(::chown(dir_.path().c_str(), 65534, 65534), 0);
        }
    }
    void lockUp(const std::string &name) { ASSERT_EQ(::chmod(dir_.file(name).c_str(), 0), 0); }

    TempDir dir_;
};

TEST_F(KorgenUnreadable, AnInputThatCannotBeOpenedGivesAnEmptyPdfAndAFailingStatus)
{
    writeFile(dir_.file("in.sim"), helloSim);
    lockUp("in.sim");
    const KorgenRun run = runKorgen(dir_.path(), {"in", "out"}, true);
    // An empty document: no pages or snippets, so only the 19 document
    // objects and the font resources are written.
    EXPECT_EQ(run.output, korgenBanner(realFolder(dir_.path()), "in out") + "Could not read in.sim\n" +
                              "in.sim has been read\nThe PDF has no pages: no apage line was read\n" + marks(20) +
                              "out.pdf has been written\n");
    // Status 1 follows the unread input, even though a PDF is written.
    EXPECT_EQ(run.status, 1);
    ASSERT_TRUE(exists(dir_.file("out.pdf")));
    // A PDF without pages is what an empty document gives; only qpdf and
    // pdf.js take a page tree of none.
    const CommandResult pages = runCommand("qpdf --show-npages '" + dir_.file("out.pdf") + "'");
    EXPECT_EQ(pages.output, "0\n");
    EXPECT_EQ(unexpectedComplaints(dir_.file("out.pdf"), noPagesComplaints), "");
}

TEST_F(KorgenUnreadable, AStreamFileThatCannotBeOpenedIsReportedAndShowsNothing)
{
    writeFile(dir_.file("in.sim"), "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"secret.txt\")\n"
                                   "snippet(2,0,[0,0,4,1],[1,0,0,1,1,7],\"Still here\")\n"
                                   "apage([paper(0,0,8.5,11)],[1,2])\n");
    writeFile(dir_.file("secret.txt"), "Nobody may read this\n");
    lockUp("secret.txt");
    const KorgenRun run = runKorgen(dir_.path(), {"in", "out"}, true);
    EXPECT_EQ(run.status, 0) << run.output;
    // Said exactly once, and no other file is reported as unreadable.
    EXPECT_EQ(occurrences(run.output, "Could not read secret.txt\n"), 1u) << run.output;
    EXPECT_EQ(occurrences(run.output, "Could not read"), 1u) << run.output;
    ASSERT_EQ(pdfReadersComplaint(dir_.file("out.pdf")), "");
    const std::string text = pdfText(dir_.file("out.pdf"));
    EXPECT_NE(text.find("Still here"), std::string::npos) << text;
    EXPECT_EQ(text.find("Nobody"), std::string::npos) << text;
}

TEST(KorgenProduction, ProgressMarksCountEveryPassAndEveryObject)
{
    TempDir dir;
    const std::string jpeg = readFile(sourcePath("examples/sunset.jpg"));
    ASSERT_FALSE(jpeg.empty());
    writeFile(dir.file("photo.jpg"), jpeg);
    writeFile(dir.file("Second.JPG"), jpeg);
    // <page> splits body.txt into two pieces that flow over two pages; $p becomes the page number,
    // 1 and then 2.
    writeFile(dir.file("body.txt"), "Body first piece $p\n<page>\nBody second piece $p\n");
    writeFile(dir.file("in.sim"),
              "info(\"Ann Author\",\"Maker\",\"Marks\",\"Progress\",\"korgen\")\n"
              "snippet(7,0,[0,0,6,8],[1,0,0,1,1,2],\"body.txt\")\n"
              "snippet(8,1,[0,0,6,0.5],[1,0,0,1,1,0.5],\"Footer\")\n"
              "snippet(3,0,[0,0,480,320],[0.25,0,0,0.25,1,9],\"photo.jpg\")\n"
              "snippet(4,0,[0,0,480,320],[0.25,0,0,0.25,4,9],\"Second.JPG\")\n"
              "apage([paper(0,0,8.5,11)],[3,7,8,4])\n");
    const KorgenRun run = runKorgen(dir.path(), {"in", "out"});
    // body.txt flows over two pages, the footer comes along: 2 pages and 3
    // text snippets. Objects: 19 document objects, the font resources, 2
    // images, 3 forms, 2 contents and 2 pages.
    const int objects = 19 + 1 + 2 + 3 + 2 + 2;
    EXPECT_EQ(run.output, korgenBanner(realFolder(dir.path()), "in out") +
                              "in.sim has been read\n"
                              "Reading body.txt and checking for pages\n"
                              "Reading an internal stream and checking for pages\n"
                              "-*photo.jpg*-"
                              "-*Second.JPG*-" +
                              marks(2 + 2 + 3 + objects) + "out.pdf has been written\n");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(pdfReadersComplaint(dir.file("out.pdf")), "");
    EXPECT_EQ(pdfPageCount(dir.file("out.pdf")), 2);
    const std::string text = pdfText(dir.file("out.pdf"));
    EXPECT_NE(text.find("Body first piece 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Body second piece 2"), std::string::npos) << text;
    EXPECT_EQ(occurrences(text, "Footer"), 2u) << text;
    const std::string pdf = readFile(dir.file("out.pdf"));
    EXPECT_NE(pdf.find("\r\n%Generated by Korvel 2.01\r\n"), std::string::npos);
    EXPECT_NE(pdf.find("/Producer (VANTREL PDF Generator 2.01)"), std::string::npos);
    // The file must not contain 2.02 anywhere.
    EXPECT_EQ(pdf.find("2.02"), std::string::npos) << "the library's version text";
}

TEST(KorgenProduction, TheSoundLinkIsSynchronousAndTheInfoIsShortWithoutAnInfoFact)
{
    TempDir dir;
    writeFile(dir.file("tone.raw"), std::string(100, '\x80'));
    // The snippet's text is a stream of its own whose first line is a link statement; the escapes
    // give the sim its quotes and its line feed.
    writeFile(dir.file("in.sim"),
              "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"link([0,0,1,1],\\\"\\\",go(-2,\\\"tone.raw\\\"))\\nPlay\")\n"
              "apage([paper(0,0,8.5,11)],[1])\n");
    const KorgenRun run = runKorgen(dir.path(), {"in", "out"});
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(pdfReadersComplaint(dir.file("out.pdf")), "");
    const std::string pdf = readFile(dir.file("out.pdf"));
    // The link is the first annotation (object 21), its sound the next one.
    EXPECT_NE(pdf.find("<</Type /Annot /Subtype /Link /Rect [72.00 648.00 144.00 720.00]  /C [1 0 0.5] /A   <<\r\n"
                       "   /Type /Action /S /Sound /Synchronous true\r\n   /Sound 22 0 R >>\r\n>>"),
              std::string::npos)
        << pdf;
    // With only a file name, the sound object gets /R 10000 and /E /Raw, and the 100 bytes of
    // tone.raw are copied as they are.
    EXPECT_NE(pdf.find("22 0 obj\r\n<< /Type /Sound /R 10000 /E /Raw /Length 100 >>\r\nstream\r\n" +
                       std::string(100, '\x80') + "\r\nendstream"),
              std::string::npos);
    EXPECT_EQ(pdf.find("/C 1 /B 8"), std::string::npos);
    // Without an info statement the producer carries no version number.
    EXPECT_NE(pdf.find("/Producer (VANTREL PDF Generator) >>"), std::string::npos);
    EXPECT_NE(pdf.find("%Generated by Korvel 2.01\r\n"), std::string::npos);
}

// A shell sees only 0 to 255: each run-time failure ends with its class's
// status, and the report names the error number.
TEST(KorgenProduction, ARunTimeFailureNamesItsNumberExitsWithItsClassAndLeavesNoFile)
{
    struct Case {
        const char *what;
        std::string sim;
        std::string outfile;
        const char *error;
        int status;
    };
    // A destination needs an unescaped "%" for the page; "%%" stands for a "%" sign itself, so
    // this one cannot be made and gives error 1109, status 3.
    const std::vector<Case> cases = {
        // A destination whose only "%" signs are doubled has no place for the page.
        {"the sim asks for what cannot be made",
         "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"link([0,0,1,1],\\\"\\\",go(2,\\\"[ %% /Fit ]\\\"))\\nText\")\n"
         "apage([paper(0,0,8.5,11)],[1])\napage([paper(0,0,8.5,11)],[1])\n",
         "out", "Error 1109", 3},
        {"the output folder does not exist", helloSim, "missing/out", "Error 2101", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("in.sim"), c.sim);
        const KorgenRun run = runKorgen(dir.path(), {"in", c.outfile});
        EXPECT_NE(run.output.find(c.error), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("has been written"), std::string::npos) << run.output;
        EXPECT_EQ(run.status, c.status) << run.output;
        // The failure is found after writing began, yet neither the PDF nor a temporary file of it
        // may stay.
        EXPECT_EQ(folderContent(dir.path()), (std::map<std::string, std::string>{{"in.sim", c.sim}}))
            << "neither out.pdf nor a temporary file may be left";
    }
}

// An unreadable picture is not skipped as an unreadable text is: the run stops with error 2103 and
// status 5, and no PDF remains.
TEST_F(KorgenUnreadable, APictureThatCannotBeReadStopsTheRunWithStatusFive)
{
    const std::string sim = "snippet(1,0,[0,0,16,8],[1,0,0,1,1,9],\"picture.jpg\")\napage([paper(0,0,8.5,11)],[1])\n";
    writeFile(dir_.file("in.sim"), sim);
    std::filesystem::copy_file(sourcePath("tests/fixtures/rgb16x8.jpg"), dir_.file("picture.jpg"));
    lockUp("picture.jpg");
    const KorgenRun run = runKorgen(dir_.path(), {"in", "out"}, true);
    EXPECT_NE(run.output.find("Error 2103"), std::string::npos) << run.output;
    EXPECT_EQ(run.status, 5) << run.output;
    EXPECT_FALSE(exists(dir_.file("out.pdf")));
}

// Failures found before the PDF is begun: the report names the error, the
// status follows from it, and no file is written.
TEST(KorgenProduction, RefusalsBeforeWritingLeaveNoFile)
{
    // repeated joins 5,000 copies of "p" with the sim's escaped "\n<page>\n", so the text has
    // 5,000 pieces.
    const std::string text = repeated("p", 5000, "\\n<page>\\n");
    const std::string ids = repeated("1", 5000, ",");
    // A text of 5,000 pieces that one page lists 5,000 times: 25 million pages.
    const std::string runaway = "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"" + text + "\")\napage([],[" + ids + "])\n";
    struct Case {
        const char *what;
        std::string sim;
        std::string epoch;  // SOURCE_DATE_EPOCH
        int code;
        bool read;  // whether the sim was read first
    };
    // The SOURCE_DATE_EPOCH cases fail before the sim is read, so "has been read" never shows; the
    // page count is only found after reading.
    const Case cases[] = {
        {"25 million automatic pages", runaway, "", errc::TooManyObjects, true},
        {"a negative SOURCE_DATE_EPOCH", helloSim, "-1", errc::BadSourceDate, false},
        {"SOURCE_DATE_EPOCH with a sign", helloSim, "+5", errc::BadSourceDate, false},
        {"SOURCE_DATE_EPOCH with a blank", helloSim, " 5", errc::BadSourceDate, false},
        {"SOURCE_DATE_EPOCH in hexadecimal", helloSim, "0x10", errc::BadSourceDate, false},
        {"SOURCE_DATE_EPOCH as a real", helloSim, "1e9", errc::BadSourceDate, false},
        {"SOURCE_DATE_EPOCH in the year 10000", helloSim, "253402300800", errc::BadSourceDate, false},
        {"SOURCE_DATE_EPOCH beyond 64 bits", helloSim, "99999999999999999999999", errc::BadSourceDate, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("in.sim"), c.sim);
        KorgenOptions options;
        // The entry replaces any inherited SOURCE_DATE_EPOCH; the first case sets it empty.
        options.environment = {"SOURCE_DATE_EPOCH=" + c.epoch};
        const KorgenRun run = runKorgen(dir.path(), {"in", "out"}, options);
        // The error number stands on a line of its own.
        EXPECT_NE(run.output.find("\nError " + std::to_string(c.code) + "\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("has been read") != std::string::npos, c.read) << run.output;
        EXPECT_EQ(run.output.find("has been written"), std::string::npos) << run.output;
        // exitStatusFor maps the error number to the status of its class, the one the shell sees.
        EXPECT_EQ(run.status, korgen::exitStatusFor(c.code));
        EXPECT_EQ(folderContent(dir.path()), (std::map<std::string, std::string>{{"in.sim", c.sim}}));
    }
}

// Under a memory limit (ulimit -v) the run ends with error 2105 wherever
// memory runs out, exits with the status that error gives, and leaves no file.
TEST(KorgenProduction, OutOfMemoryIsError2105)
{
    // Under AddressSanitizer korgen would fail to start under a limit this small, and the case
    // could not reach error 2105.
    if (addressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
    // 12u << 20 is 12,582,912 numbers, about 25 MB of sim text for one box.
    const std::string reals = repeated("0", 12u << 20, ",");
    const std::string text = repeated("p", 1000, "\\n<page>\\n");
    const std::string ids = repeated("1", 2000, ",");
    struct Case {
        const char *what;
        std::string sim;
        const char *before;  // the last text printed before memory ran out
    };
    const Case cases[] = {
        {"while reading: a box of 12 million numbers", "snippet(1,0,[" + reals + "],[1,0,0,1,0,0],\"\")\n",
         "]\n\n"},
        {"while making pages: two million of them",
         "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"" + text + "\")\napage([],[" + ids + "])\n",
         "Reading an internal stream and checking for pages\n"},
        {"while making the PDF: an outline item numbered 8,000,000",
         "toc(8000000,\"Far\",go(1,\"\"),0,8000000,8000000,empty)\napage([],[])\n",
         "in.sim has been read\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("in.sim"), c.sim);
        KorgenOptions options;
        // 64u << 20 is 67,108,864 bytes of address space, applied through setrlimit(RLIMIT_AS) in
        // the child.
        options.memoryLimit = 64u << 20;
        const KorgenRun run = runKorgen(dir.path(), {"in", "out"}, options);
        // Running out of memory must be reported; death by a signal means korgen did not catch it.
        EXPECT_EQ(run.signal, 0) << "korgen died instead of reporting";
        EXPECT_EQ(run.status, korgen::exitStatusFor(errc::OutOfMemory)) << run.output.substr(0, 2000);
        const std::size_t report = run.output.find("\nError 2105\n");
        ASSERT_NE(report, std::string::npos) << run.output.substr(0, 2000);
        // The text printed just before the report shows where the run was when memory ran out:
        // reading the box, making pages, or writing the PDF.
        EXPECT_EQ(run.output.substr(report - std::strlen(c.before), std::strlen(c.before)), c.before);
        EXPECT_EQ(run.output.find("has been written"), std::string::npos);
        // Wherever the run stopped, no PDF or partial file may stay beside the sim.
        EXPECT_EQ(folderContent(dir.path()).size(), 1u) << "only the sim may be there";
    }
}

}  // namespace
}  // namespace kordoc::test

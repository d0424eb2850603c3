// SPDX-License-Identifier: Apache-2.0
// PDFs every reader opens: what ordinary sims used to make that readers
// rejected or repaired, and what a run tells of what it could not make.
#include "pdf/pdfwriter.h"
#include "pdf/namedfiles.h"
#include "pdftest.h"
#include "pdftest_folder.h"
#include "sim/console.h"
#include "sim/runreport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kordoc;
using namespace kordoc::pdftest;

// Five things ordinary sims do: each PDF must pass the five readers (as
// every PDF produce() makes), hold what it holds now and no longer what it
// held, while everything else stays as it was.
TEST(Readable, FiveThingsOrdinarySimsDo)
{
    struct Case {
        const char *name;
        std::initializer_list<std::string_view> lines;
        std::vector<std::string> before, after;  // texts of the PDF, line ends as the engine builds them
    };
    const std::string_view hello = R"(snippet(1,0,[0,0,3,2],[1,0,0,1,1,8],"Hello"))";
    const Case cases[] = {
        {"a page without a paper, and no defaults: US Letter from the page tree",
         {hello, "apage([],[1])"},
         {"/Count 1 >>"},
         {"<</Type /Pages /Kids [ 23 0 R  ] /Count 1  /MediaBox [ 0.00 0.00 612.00 792.00 ]>>",
          "<</Type /Page  /Parent 3 0 R"}},
        {"a snippet that was not made: no resource, no Do",
         {R"(snippet(1,0,[0,0,3],[1,0,0,1,1,8],"Hello"))", R"(snippet(2,0,[0,0,3,2],[1,0,0,1,1,5],"World"))",
          "apage([paper(0,0,8.5,11)],[1,2])"},
         {"/Snip1 21 0 R", "/Snip1 Do"},
         {"\n\t/XObject << \n\t/Snip2 22 0 R \n\t\t>>", "stream\n q /Snip2 Do Q\n\nendstream"}},
        {"passages in strings that are no page content: left out",
         {R"sim(info("Ann pdf(\"1 0 0 rg\")x","korgen pdf(\"x\")","Total pdf(\" 1 0 0 rg \")(net)","S","K"))sim",
          R"sim(toc(1,"Total pdf(\" 1 0 0 rg \")(net)",go(1,""),0,1,1,empty))sim",
          R"sim(snippet(1,0,[0,0,3,2],[1,0,0,1,1,8],"Hello\nlink([0,0,1,1],\"\",go(0,\"http://korvel.example/pdf(\\\"a\\\")b\"))\nlink([0,1,1,2],\"\",go(-1,\"prog pdf(\\\"x\\\")-v\"))"))sim",
          "apage([paper(0,0,8.5,11)],[1])"},
         {"/Author (Ann )Tj", "/Title (Total )Tj", "/URI (http://korvel.example/)Tj", "/P ( )Tj"},
         {"/Author (Ann x)", "/Creator (korgen pdf\\(\\42x\\42\\))", "/Title (Total \\(net\\)) /Subject",
          "<< /Title (Total \\(net\\)) /Dest", "/URI (http://korvel.example/b)", "/Win <</F (prog) /P ( -v)>>"}},
        {"a statement's operators last in a stream, or before another's: kept apart",
         {R"sim(snippet(1,0,[0,0,3,2],[1,0,0,1,1,8],"Hello\npdf(\"0 g\")\npdf(\"1 0 0 rg\")\npdf(\"/F13 12 Tf\")"))sim",
          "apage([paper(0,0,8.5,11)],[1])"},
         {"0 g1 0 0 rg", "/F13 12 TfET"},
         {"(Hello)Tj T*\n0 g\n1 0 0 rg/F13 12 Tf\nET\n"}},
        {"a page that lists a snippet twice: its key once, its placements both",
         {hello, "apage([paper(0,0,8.5,11)],[1,1])"},
         {"/Snip1 21 0 R \n\t/Snip1 21 0 R"},
         {"\n\t/XObject << \n\t/Snip1 21 0 R \n\t\t>>", "stream\n q /Snip1 Do Q\n q /Snip1 Do Q\n\nendstream"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = lf(producePdf(c.lines));
        for (const std::string &text : c.before)
            EXPECT_EQ(pdf.find(text), std::string::npos) << "still holds " << testing::PrintToString(text);
        for (const std::string &text : c.after)
            EXPECT_NE(pdf.find(text), std::string::npos) << "lacks " << testing::PrintToString(text);
    }
}

// A snippet with page numbers gets a form of its own on each page that
// places it: a page names that form once however often it places the
// snippet, names no snippet that was not made, and draws what it names.
TEST(Readable, PageNumbersBesideASnippetNotMade)
{
    // Snippet 1 is not made (objects 21 and 22 stay free), 3 is a form
    // (23), and 2 has a form on each page (24 and 25).
    const std::string pdf =
        producePdf({R"(snippet(1,0,[0,0,3],[1,0,0,1,1,8],"Hello"))",
                    R"sim(snippet(2,0,[0,0,1,0.5],[1,0,0,1,1,1],"pagenumber(\"Page %p of %n\")"))sim",
                    R"(snippet(3,0,[0,0,3,1],[1,0,0,1,1,5],"World"))", "apage([paper(0,0,8.5,11)],[1,2,3,2])",
                    "apage([paper(0,0,8.5,11)],[2,1])"});
    EXPECT_EQ(pdf.find("/Snip1"), std::string::npos);
    EXPECT_NE(object(pdf, 24).find("(Page 1 of 2)Tj"), std::string::npos) << object(pdf, 24);
    EXPECT_NE(object(pdf, 25).find("(Page 2 of 2)Tj"), std::string::npos) << object(pdf, 25);
    EXPECT_EQ(object(pdf, 26),
              "<<\n/Length 48\n>>\nstream\n q /Snip2 Do Q\n q /Snip3 Do Q\n q /Snip2 Do Q\n\nendstream\nendobj\n");
    EXPECT_EQ(object(pdf, 27), "<<\n/Length 16\n>>\nstream\n q /Snip2 Do Q\n\nendstream\nendobj\n");
    EXPECT_NE(object(pdf, 28).find("\n\t/XObject << \n\t/Snip2 24 0 R \n\t/Snip3 23 0 R \n\t\t>>"), std::string::npos)
        << object(pdf, 28);
    EXPECT_NE(object(pdf, 29).find("\n\t/XObject << \n\t/Snip2 25 0 R \n\t\t>>"), std::string::npos) << object(pdf, 29);
}

namespace {

// A console that keeps what it is told.
class Kept : public Console {
public:
    std::string text;
    void print(std::string_view said) override { text += said; }
};

// Keeps the bytes of a PDF that no reader need see.
class Dropped : public pdf::ByteSink {
public:
    void write(const char *, std::size_t) override {}
};

}  // namespace

using Warnings = InFolder;

// What a run could not make as the sim asks is said on the console, each
// on a line of its own among the progress marks, once, and counted.
TEST_F(Warnings, SaidOnceOnLinesOfTheirOwnAndCounted)
{
    copyFixture("rgb16x8.jpg", dir.file("pic.jpg"));
    struct Case {
        const char *name;
        std::initializer_list<std::string_view> lines;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"nothing to say", {R"(snippet(1,0,[0,0,3,2],[1,0,0,1,1,8],"Hello"))", "apage([paper(0,0,8.5,11)],[1])"}, {}},
        {"no pages", {R"(snippet(1,0,[0,0,3,2],[1,0,0,1,1,8],"Hello"))"}, {"The PDF has no pages: no apage line was read"}},
        {"snippets not made, after a picture's mark",
         {R"(snippet(1,0,[0,0,16,8],[1,0,0,1,1,1],"pic.jpg"))", R"(snippet(2,0,[0,0,3],[1,0,0,1,1,8],"Hello"))",
          R"(snippet(3,0,[0,0,3,2],[1,0,0,1,1],"A first line that goes on for quite a while\nand a second"))",
          "apage([paper(0,0,8.5,11)],[1,2,3,2])", "apage([paper(0,0,8.5,11)],[3])"},
         {"Snippet \"Hello\" was not made: its box holds 3 numbers, not 4",
          "Snippet \"A first line that goes on for quite a wh...\" was not made: its matrix holds 5 numbers, not 6"}},
        {"text its box cuts off, after the marks",
         {R"(snippet(1,0,[0,0,1,0.2],[1,0,0,1,1,8],"wrap(left)\none two three four five six"))",
          "apage([paper(0,0,8.5,11)],[1])"},
         {"Snippet 1 does not fit its box: 1 line is cut off"}},
        {"files that statements name, each once",
         {R"sim(snippet(1,0,[0,0,3,2],[1,0,0,1,1,8],"link([0,0,1,1],\"\",go(-2,\"8000 Raw chime.raw\"))\nannot([0,0,1,1],\"\",\"320 240 clip.avi\")\npdf(\"extra.txt\")\npdf(\"0 g\")\nShown"))sim",
          R"sim(snippet(2,0,[0,0,3,2],[1,0,0,1,1,4],"link([1,1,2,2],\"/Border [0 0 1]\",go(-2,\"chime.raw\"))"))sim",
          "apage([paper(0,0,8.5,11)],[1,2])", "apage([paper(0,0,8.5,11)],[1])"},
         {"Could not find chime.raw, named in\nlink([0,0,1,1],\"\",go(-2,\"8000 Raw chime.raw\"))",
          "Could not find clip.avi, named in\nannot([0,0,1,1],\"\",\"320 240 clip.avi\")",
          "Could not find extra.txt, named in\npdf(\"extra.txt\")"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Kept console;
        RunReport report(&console);
        pdf::ProduceOptions options = pinnedOptions(pdf::Profile::generator(&console));
        options.report = &report;
        Dropped sink;
        pdf::producefile(simDocument(c.lines), sink, options);
        EXPECT_EQ(report.warnings(), c.said.size()) << console.text;
        // Each on lines of its own; besides them only progress marks.
        std::string rest = "\n" + console.text;
        for (const std::string &text : c.said) {
            const std::size_t at = rest.find("\n" + text + "\n");
            ASSERT_NE(at, std::string::npos) << console.text;
            rest.erase(at + 1, text.size() + 1);
        }
        if (const std::size_t mark = rest.find("*pic.jpg*"); mark != std::string::npos)
            rest.erase(mark, 9);
        EXPECT_EQ(rest.find_first_not_of("-\n"), std::string::npos) << console.text;
    }
}

// Which streams and pdf texts are taken for files' names, and so said when
// no file has the name.
TEST(NamedFiles, WhatLooksLikeAFileName)
{
    struct Case {
        std::string_view text;
        bool file, picture;
    };
    const Case cases[] = {
        {"header.txt", true, false},
        {"../art/logo.jpg", true, true},
        {"*.txt", true, false},
        {"m.z", true, false},
        {"notes.tar.gz", true, false},
        {"My Photo.JPEG", false, true},
        {"photo.jpg.bak", true, true},
        {"Hello", false, false},
        {"Hello world.txt", false, false},
        {"A JPEG picture: sunset.jpg, 480 by 320", false, false},
        {"see\nsunset.jpg", false, false},
        {"www.example.org", false, false},
        {"http://example.org/a.html", false, false},
        {"e.g.", false, false},
        {"Version 2.01", false, false},
        {".profile", false, false},
        {"a.b/c", false, false},
        {"report.longer", false, false},
        {"0 g", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pdf::looksLikeFileName(c.text), c.file) << c.text;
        EXPECT_EQ(pdf::looksLikePictureName(c.text), c.picture) << c.text;
    }
}

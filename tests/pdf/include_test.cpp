// SPDX-License-Identifier: Apache-2.0
// include("file") lines: a snippet whose text includes files makes the PDF
// that the same text written out in the snippet makes, whatever the file
// holds (statements, links, page marks, flowing paragraphs, page numbers)
// and wherever the stream is kept (in memory, or left in its sim file).
#include "sim/autopages.h"
#include "sim/factreader.h"
#include "sim/writer.h"
#include "pdftest.h"
#include "pdftest_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kordoc;
using namespace kordoc::pdftest;

namespace {

// Text as a sim string writes it.
std::string quoted(std::string_view text)
{
    std::string out;
    sim::appendQuoted(out, text);
    return out;
}

std::string paragraphs(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "Paragraph " + std::to_string(i) +
                " runs on for a while, so that it takes several lines of its box and the box fills up.\n";
    return text;
}

// A page with a body snippet (the stream given) under a header repeated on
// generated pages, whose stream is given too.
std::vector<std::string> simLines(std::string_view body, std::string_view header)
{
    return {"snippet(1,1,[0,0,6,0.5],[1,0,0,1,1,10]," + quoted(header) + ")",
            "snippet(2,0,[0,0,4,3],[1,0,0,1,1,6]," + quoted(body) + ")", "apage([paper(0,0,8.5,11)],[1,2])"};
}

}  // namespace

using Included = InFolder;

// Each case: the files, the streams with include lines, and the same
// streams with the files' lines written in where the includes stand.
TEST_F(Included, SamePdfAsTheTextWrittenOut)
{
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string body, header;
        std::string bodyWritten, headerWritten;
    };
    const std::string flowing = paragraphs(12);
    const Case cases[] = {
        {"between lines", {{"a.txt", "First line\nSecond line\n"}},
         "wrap(left)\ninclude(\"a.txt\")\nAfter", "Header",
         "wrap(left)\nFirst line\nSecond line\nAfter", "Header"},
        {"CR LF lines and no last line feed", {{"a.txt", "One\r\nTwo"}},
         "include(\"a.txt\")\r\nAfter", "Header", "One\nTwo\nAfter", "Header"},
        {"the last line", {{"a.txt", "X\n"}}, "Before\n  include( \"a.txt\" )", "Header", "Before\nX\n", "Header"},
        {"an empty file leaves no line", {{"a.txt", ""}}, "Before\ninclude(\"a.txt\")\nAfter", "Header",
         "Before\nAfter", "Header"},
        {"statements and a link in the file",
         {{"a.txt", "pdf(\" 1 0 0 rg \")\nred pdf(\"/F10 12 Tf\")bold\nlink([0,0,1,0.2],\"\",go(0,\"https://example.org\"))\n"}},
         "wrap(center)\ninclude(\"a.txt\")\nblack?", "Header",
         "wrap(center)\npdf(\" 1 0 0 rg \")\nred pdf(\"/F10 12 Tf\")bold\nlink([0,0,1,0.2],\"\",go(0,\"https://example.org\"))\nblack?",
         "Header"},
        {"page marks and numbers in the file", {{"a.txt", "Page $p\n<page>\nPage $p\n<page>\nlast\n"}},
         "include(\"a.txt\")", "Header", "Page $p\n<page>\nPage $p\n<page>\nlast\n", "Header"},
        {"a flowing text and a footer with page numbers",
         {{"body.txt", flowing}, {"footer.txt", "pagenumber(\"Page %p of %n\")\n"}},
         "wrap(justify, flow)\ninclude(\"body.txt\")", "wrap(right)\ninclude(\"footer.txt\")",
         "wrap(justify, flow)\n" + flowing, "wrap(right)\npagenumber(\"Page %p of %n\")\n"},
        {"a missing file shows its name", {}, "include(\"missing.txt\")\nAfter", "Header", "missing.txt\nAfter",
         "Header"},
        {"an include in an included file does nothing",
         {{"a.txt", "A\ninclude(\"b.txt\")\nB\n"}, {"b.txt", "not followed\n"}}, "include(\"a.txt\")", "Header",
         "A\nB\n", "Header"},
        {"a stream that names a file including another",
         {{"main.txt", "Top\ninclude(\"a.txt\")\nBottom\n"}, {"a.txt", "Middle\n"}}, "main.txt", "Header",
         "Top\nMiddle\nBottom\n", "Header"},
        {"wildcards find the file as they do for streams", {{"cover-2024.txt", "Cover\n"}},
         "include(\"cover-*.txt\")", "Header", "Cover\n", "Header"},
        {"not a string: a line of text", {}, "include(a.txt)", "Header", "include(a.txt)", "Header"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &[name, content] : c.files)
            put(name, content);
        const std::vector<std::string> including = simLines(c.body, c.header);
        const std::vector<std::string> written = simLines(c.bodyWritten, c.headerWritten);
        const std::string fromFiles = produceAt(simDocument(including), dir.file("including.pdf"));
        const std::string writtenOut = produceAt(simDocument(written), dir.file("written.pdf"));
        EXPECT_EQ(fromFiles, writtenOut);
        for (const auto &[name, content] : c.files)
            ::unlink(dir.file(name).c_str());
        ::unlink(dir.file("including.pdf").c_str());
        ::unlink(dir.file("written.pdf").c_str());
    }
}

// A long stream the generator leaves in its sim file is held whole once it
// includes a file: the PDF is the one the text written out makes, read
// either way.
TEST_F(Included, LongStreamLeftInTheSimFile)
{
    put("a.txt", "Included $p\n<page>\nSecond piece\n");
    const std::string lead = paragraphs(6);
    auto simWith = [&](std::string_view body) {
        std::string sim;
        for (const std::string &line : simLines(body, "Header"))
            sim += line + "\n";
        return sim;
    };
    put("written.sim", simWith(lead + "Included $p\n<page>\nSecond piece\n"));
    put("including.sim", simWith(lead + "include(\"a.txt\")\n"));
    auto produced = [&](const std::string &name, bool leaveInFile) {
        sim::Document doc;
        EXPECT_EQ(sim::readFactFile(dir.file(name + ".sim"), doc, [](const sim::BadLine &b) { ADD_FAILURE() << b.line; },
                                    false, leaveInFile),
                  sim::FactFileStatus::Read);
        sim::renumber(doc);
        sim::generatepages(doc);
        const std::string pdf = dir.file(name + (leaveInFile ? "-left" : "-held") + ".pdf");
        return produceAt(doc, pdf);
    };
    const std::string expected = produced("written", false);
    EXPECT_EQ(produced("including", true), expected);
    EXPECT_EQ(produced("including", false), expected);
    EXPECT_NE(expected.find("/Count 2 "), std::string::npos);
}

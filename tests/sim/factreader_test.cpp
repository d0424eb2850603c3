// SPDX-License-Identifier: Apache-2.0
// Reading a sim file in pieces, on one thread or two, gives the facts and
// the reports of bad lines that reading it line by line gives: in file
// order, whatever the pieces' edges cut.
#include "sim/factreader.h"
#include "sim/linereader.h"
#include "sim/reader.h"
#include "sim/streamlook.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kordoc::sim;
using kordoc::test::TempDir;
using kordoc::test::writeFile;

namespace {

struct Outcome {
    Document doc;
    std::vector<std::string> bad;  // "code position line"
    FactFileStatus status = FactFileStatus::Read;
};

std::string badText(int code, std::size_t position, std::string_view line)
{
    return std::to_string(code) + " " + std::to_string(position) + " " + std::string(line);
}

// What korgen's loop over LineReader made of the file.
Outcome lineByLine(const std::string &path)
{
    Outcome o;
    LineReader in;
    if (!in.open(path)) {
        o.status = FactFileStatus::Unopened;
        return o;
    }
    std::string_view line;
    while (in.next(line)) {
        TermReader reader(line);
        Fact fact;
        if (reader.readFact(fact))
            o.doc.append(std::move(fact));
        else if (line.find_first_not_of(" \t") != std::string_view::npos)
            o.bad.push_back(badText(reader.error().code, reader.error().position, line));
    }
    o.status = in.failed() ? FactFileStatus::Failed : FactFileStatus::Read;
    return o;
}

Outcome inPieces(const std::string &path, bool parallel, bool leaveStreamsInFile = false)
{
    Outcome o;
    o.status = readFactFile(
        path, o.doc, [&o](const BadLine &b) { o.bad.push_back(badText(b.code, b.position, b.line)); }, parallel,
        leaveStreamsInFile);
    return o;
}

// The lines of a text that may be statements, each with its line feed.
std::string statementLinesOf(const std::string &text)
{
    TextLook look;
    lookAtText(text, look);
    std::string lines;
    for (std::uint32_t start : look.statementLines)
        lines += text.substr(start, text.find('\n', start) - start) + "\n";
    return lines;
}

// A document read leaving streams in the file `content` holds the facts of
// `reference`, read holding every stream: a stream left there stands
// where it says and reads as the held one, and what is kept of it is its
// statement lines, which the document's looks point at.
void expectSameLeavingStreams(const std::string &content, const Outcome &left, const Outcome &reference)
{
    EXPECT_EQ(left.status, reference.status);
    EXPECT_EQ(left.bad, reference.bad);
    EXPECT_TRUE(left.doc.pages() == reference.doc.pages());
    EXPECT_TRUE(left.doc.tocs() == reference.doc.tocs());
    ASSERT_EQ(left.doc.snippets().size(), reference.doc.snippets().size());
    for (std::size_t i = 0; i < left.doc.snippets().size(); ++i) {
        SnippetFact a = left.doc.snippets()[i];
        const SnippetFact &b = reference.doc.snippets()[i];
        if (a.streamInFile()) {
            EXPECT_TRUE(a.stream.empty());
            ASSERT_LE(a.inFile->offset + a.inFile->escapedSize, content.size());
            const std::string line =
                "catalog(\"" + content.substr(a.inFile->offset, a.inFile->escapedSize) + "\")";
            Fact fact;
            ASSERT_TRUE(TermReader(line).readFact(fact)) << i;
            EXPECT_EQ(std::get<CatalogFact>(fact).text, b.stream) << i;
            EXPECT_EQ(a.inFile->size, b.stream.size()) << i;
            EXPECT_EQ(a.inFile->statementText, statementLinesOf(b.stream)) << i;
            std::vector<std::uint32_t> starts;
            statementTextLines(a.inFile->statementText, starts);
            const auto known = left.doc.statementLines(i);
            ASSERT_TRUE(known) << i;
            EXPECT_EQ(std::vector<std::uint32_t>(known->begin(), known->end()), starts) << i;
            a.stream = b.stream;
            a.inFile = {};
        }
        EXPECT_TRUE(a == b) << i;
    }
}

void expectSame(const Outcome &a, const Outcome &b)
{
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.bad, b.bad);
    EXPECT_TRUE(a.doc.snippets() == b.doc.snippets());
    EXPECT_TRUE(a.doc.pages() == b.doc.pages());
    EXPECT_TRUE(a.doc.tocs() == b.doc.tocs());
    EXPECT_TRUE(a.doc.infos() == b.doc.infos());
    EXPECT_TRUE(a.doc.catalogs() == b.doc.catalogs());
    EXPECT_TRUE(a.doc.defaults() == b.doc.defaults());
    EXPECT_EQ(a.doc.snippets().size(), b.doc.snippets().size());
}

}  // namespace

TEST(FactFile, PiecesGiveWhatLinesGive)
{
    // Thousands of facts cross the pieces' edges; a stream longer than a
    // piece; bad and blank lines among them; carriage returns anywhere.
    std::string many;
    for (int i = 1; i <= 20000; ++i) {
        many += "snippet(" + std::to_string(i) + ",0,[0,0,1,1],[1,0,0,1,0,0],\"text " + std::to_string(i) + "\")\n";
        if (i % 997 == 0)
            many += "apage([paper(0,0,8.5,11)],[" + std::to_string(i) + "]\n";  // bad: no closing parenthesis
        if (i % 1009 == 0)
            many += " \t \n\r\n";
        if (i % 3001 == 0)
            many += "toc(" + std::to_string(i) + ",\"T\\\"x\\\"\",goto(1,\"\"),0,1,1,empty)\r\n";
    }
    const std::string longStream(3 << 20, 'w');
    // Snippet lines of these lengths with their line feeds, then a page:
    // the pieces are 256 KiB, so that a line feed can stand just before, on
    // and just after an edge, of the first piece or of one that a line began before.
    auto lines = [](std::initializer_list<std::size_t> lengths) {
        const std::string head = "snippet(1,0,[0,0,1,1],[1,0,0,1,0,0],\"", tail = "\")\n";
        std::string all;
        for (std::size_t length : lengths)
            all += head + std::string(length - head.size() - tail.size(), 'e') + tail;
        return all + "apage([],[1])\nx\n";
    };
    struct Case {
        const char *what;
        std::string content;
    };
    const Case cases[] = {
        {"empty", ""},
        {"one fact without a line feed", "catalog(\"/A 1\")"},
        {"carriage returns after the last line feed", "catalog(\"/A 1\")\n\r\r"},
        {"a last line with carriage returns", "catalog(\"/A 1\")\ninfo(\"a\",\"b\",\"c\",\"d\",\"e\")\r"},
        {"only bad lines", "nonsense\napage(\n\"\n"},
        {"thousands of facts", many},
        {"a stream longer than a piece", "snippet(1,0,[0,0,1,1],[1,0,0,1,0,0],\"" + longStream + "\")\napage([],[1])\n"},
        {"a line feed on the first piece's last byte but one", lines({(1 << 18) - 1})},
        {"a line feed on the first piece's last byte", lines({1 << 18})},
        {"a line feed on the second piece's first byte", lines({(1 << 18) + 1})},
        {"a line feed on the second piece's last byte but one", lines({(1 << 19) - 1})},
        {"a line feed on the second piece's last byte", lines({1 << 19})},
        {"a line feed on the third piece's first byte", lines({(1 << 19) + 1})},
        {"a bad line longer than a piece", "snippet(1,0,[0,0,1,1],[1,0,0,1,0,0],\"" + longStream + "\nnext(\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("in.sim"), c.content);
        const Outcome reference = lineByLine(dir.file("in.sim"));
        for (bool parallel : {false, true}) {
            SCOPED_TRACE(parallel ? "two threads" : "one thread");
            expectSame(inPieces(dir.file("in.sim"), parallel), reference);
            expectSameLeavingStreams(c.content, inPieces(dir.file("in.sim"), parallel, true), reference);
        }
    }
}

// Only a stream longer than a file name can be, of one piece, without
// "$p" and carriage returns, read whole from a line as the file holds it,
// is left in the file; every other is held as before.
TEST(FactFile, WhichStreamsStayInTheFile)
{
    const std::string text(300, 't');
    const std::string statements = "link([0,0,1,1],\\\"\\\",go(1,\\\"\\\"))\\n" + text +
                                   "\\n  usefont(2,8)\\nplain\\nannot\\\\n\\npdf(\\\"1 g\\\")";
    struct Case {
        std::string stream;  // as the sim holds it
        bool left;
    };
    const Case cases[] = {
        {text, true},
        {statements, true},
        {std::string(256, 'x'), true},
        {std::string(255, 'x'), false},
        {std::string(254, 'x') + "\\\\", false},  // 255 once unescaped
        {text + "\\n<page>\\n" + text, false},
        {text + "<page>", true},                   // no mark: not on a line of its own
        {text + "$p", false},
        {text + "$q", true},
        {text + "\\r", false},
        {text + "\r", false},                      // a raw carriage return: the line is not the file's
        {"\\\\n" + text + "\\x\\\"", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stream.substr(0, 40));
        TempDir dir;
        const std::string content = "catalog(\"/A 1\")\n  snippet(7, 1 ,[0,0,1,1],[1,0,0,1,0,0], \"" + c.stream +
                                    "\" )\napage([],[7])\n";
        writeFile(dir.file("in.sim"), content);
        const Outcome reference = lineByLine(dir.file("in.sim"));
        ASSERT_EQ(reference.doc.snippets().size(), 1u);
        const Outcome left = inPieces(dir.file("in.sim"), false, true);
        ASSERT_EQ(left.doc.snippets().size(), 1u);
        EXPECT_EQ(left.doc.snippets()[0].streamInFile(), c.left);
        expectSameLeavingStreams(content, left, reference);
    }
}

TEST(FactFile, WhatCannotBeRead)
{
    TempDir dir;
    ::mkdir(dir.file("folder").c_str(), 0755);
    for (const char *name : {"missing.sim", "folder"}) {
        SCOPED_TRACE(name);
        Document doc;
        bool called = false;
        EXPECT_EQ(readFactFile(dir.file(name), doc, [&called](const BadLine &) { called = true; }, true),
                  FactFileStatus::Unopened);
        EXPECT_TRUE(doc.empty());
        EXPECT_FALSE(called);
    }
    // A kernel file that reports no size reads as empty, as with LineReader.
    Document doc;
    EXPECT_EQ(readFactFile("/proc/self/status", doc, [](const BadLine &) {}, true), FactFileStatus::Read);
    EXPECT_TRUE(doc.empty());
}

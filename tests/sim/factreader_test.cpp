// Reading a sim file in pieces, on one thread or two, gives the facts and
// the reports of bad lines that reading it line by line gives: in file
// order, whatever the pieces' edges cut.
#include "sim/factreader.h"
#include "sim/linereader.h"
#include "sim/reader.h"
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

Outcome inPieces(const std::string &path, bool parallel)
{
    Outcome o;
    o.status = readFactFile(
        path, o.doc, [&o](const BadLine &b) { o.bad.push_back(badText(b.code, b.position, b.line)); }, parallel);
    return o;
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
        }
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

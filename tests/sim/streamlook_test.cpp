// SPDX-License-Identifier: Apache-2.0
// What the reader finds in a text stream while it unescapes it must be
// what one look at the unescaped text finds: automatic pages and
// production trust it instead of looking again.
#include "sim/reader.h"
#include "sim/streamlook.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace kordoc::sim;

namespace {

struct Looked {
    bool read = false;
    std::string stream;
    TextLook look;
};

Looked readSnippet(const std::string &escaped)
{
    const std::string line = "snippet(1,0,[0,0,1,1],[1,0,0,1,0,0],\"" + escaped + "\")";
    TermReader reader(line);
    Fact fact;
    Looked out;
    out.look.pieces = 99;  // anything left from an earlier look is reset
    out.look.statementLines = {12345};
    out.read = reader.readFact(fact, &out.look);
    if (out.read)
        out.stream = std::get<SnippetFact>(fact).stream;
    return out;
}

void expectSame(const TextLook &found, const TextLook &looked)
{
    EXPECT_EQ(found.pieces, looked.pieces);
    EXPECT_EQ(found.number, looked.number);
    EXPECT_EQ(found.carriageReturns, looked.carriageReturns);
    EXPECT_EQ(found.statementLines, looked.statementLines);
}

}  // namespace

TEST(StreamLook, KnownTexts)
{
    const std::size_t none = std::string_view::npos;
    struct Case {
        const char *escaped;
        std::uint32_t pieces;
        std::size_t number;
        bool carriageReturns;
        std::vector<std::uint32_t> lines;
    } cases[] = {
        {"", 1, none, false, {}},
        {"plain text", 1, none, false, {}},
        {"a\\n<page>\\nb", 2, none, false, {}},
        {"<page>\\nb", 1, none, false, {}},  // a mark needs the line feed before it
        {"a\\n<page>\\n<page>\\nb", 2, none, false, {}},  // the second would share the first's line feed
        {"a\\n<page>\\nx\\n<page>\\nb", 3, none, false, {}},
        {"a\\n<page>", 1, none, false, {}},
        {"a\\n<page>\\n", 2, none, false, {}},
        {"a\\n<page\\\\n", 1, none, false, {}},
        {"x $p y $p", 1, 2, false, {}},
        {"$\\p $", 1, none, false, {}},
        {"$", 1, none, false, {}},
        {"a\\rb", 1, none, true, {}},
        {"link(1)\\ntext\\n annot,\\npdf\\nusefont]\\nlinks(", 1, none, false, {0, 13, 25}},  // "pdf" before a line feed names nothing,
        {"pdf\\\"\\nlink\\\\n\\nlink\\q", 1, none, false, {}},
        {"textannotation(\\n\\n", 1, none, false, {0}},
        {"x\\nlink", 1, none, false, {2}},
        // Lines are let go by their first two letters: words that share a
        // name's first letter but not its second, and those that share both.
        {"alpha(\\nannot(\\nlantern(\\nlink(\\nuseless(\\nusefont(\\npepper(\\npdf(\\nthe(\\ntextannotation(", 1,
         none, false, {7, 23, 38, 55, 65}},
        {"a\\nt\\nl\\nu\\np", 1, none, false, {}},
        {"x\\n<xage>\\n<\\n<", 1, none, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.escaped);
        const Looked r = readSnippet(c.escaped);
        ASSERT_TRUE(r.read);
        EXPECT_EQ(r.look.pieces, c.pieces);
        EXPECT_EQ(r.look.number, c.number);
        EXPECT_EQ(r.look.carriageReturns, c.carriageReturns);
        EXPECT_EQ(r.look.statementLines, c.lines);
        TextLook looked;
        lookAtText(r.stream, looked);
        expectSame(r.look, looked);
    }
}

// Escaped texts made of the pieces that matter, at random: every one that
// reads is found to hold what a look at it finds.
TEST(StreamLook, FoundWhileReadingIsWhatALookFinds)
{
    const char *pieces[] = {
        "\\n", "\\n", "\\n", "<page>", "<page>\\n", "\\n<page>\\n", "$p", "$", "\\r", "\\\\", "\\\"", "\\q", "\\",
        "link", "link(", "annot,", " ", "  pdf]", "usefont)", "textannotation", "text", "p", "<", "word ", "\\\\n",
    };
    std::mt19937 random(7);
    int read = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string escaped;
        const int n = static_cast<int>(random() % 14);
        for (int i = 0; i < n; ++i)
            escaped += pieces[random() % std::size(pieces)];
        SCOPED_TRACE(escaped);
        const Looked r = readSnippet(escaped);
        if (!r.read)
            continue;  // a lone backslash before the closing quote
        ++read;
        TextLook looked;
        lookAtText(r.stream, looked);
        expectSame(r.look, looked);
    }
    EXPECT_GT(read, 2500);
}

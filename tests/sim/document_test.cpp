// SPDX-License-Identifier: Apache-2.0
// The document's tables: first facts, lookup by number (first wins, with
// and without the geometry requirement, kept current as facts are added),
// page order, and clearing.
#include "sim/document.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace kordoc::sim;

namespace {

SnippetFact snippet(std::uint32_t id, std::string stream, std::size_t rect = 4, std::size_t matrix = 6)
{
    return SnippetFact{id, 0, std::vector<double>(rect, 1.0), std::vector<double>(matrix, 1.0), std::move(stream), {}};
}

}  // namespace

TEST(Document, FirstFactOfEachSingleKind)
{
    Document doc;
    EXPECT_TRUE(doc.empty());
    EXPECT_EQ(doc.firstCatalog(), nullptr);
    EXPECT_EQ(doc.firstInfo(), nullptr);
    EXPECT_EQ(doc.firstDefaults(), nullptr);
    doc.append(Fact{CatalogFact{"one"}});
    doc.append(Fact{CatalogFact{"two"}});
    doc.append(Fact{InfoFact{"first", "", "", "", ""}});
    doc.append(Fact{InfoFact{"second", "", "", "", ""}});
    doc.append(Fact{DefaultsFact{{PageAttr{PageAttr::Kind::Paper, {0, 0, 1, 1}, ""}}}});
    doc.append(Fact{DefaultsFact{}});
    ASSERT_NE(doc.firstCatalog(), nullptr);
    EXPECT_EQ(doc.firstCatalog()->text, "one");
    EXPECT_EQ(doc.firstInfo()->author, "first");
    EXPECT_EQ(doc.firstDefaults()->attrs.size(), 1u);
    // The later facts stay in the document.
    EXPECT_EQ(doc.catalogs().size(), 2u);
    EXPECT_EQ(doc.infos().size(), 2u);
    EXPECT_EQ(doc.defaults().size(), 2u);
    EXPECT_FALSE(doc.empty());
}

TEST(Document, FindSnippetFirstWinsWithAndWithoutGeometry)
{
    Document doc;
    EXPECT_EQ(doc.findSnippet(5), nullptr);  // builds the index while empty
    doc.append(Fact{snippet(5, "no geometry", 3, 6)});
    doc.append(Fact{snippet(7, "seven")});
    doc.append(Fact{snippet(5, "geometry")});
    doc.append(Fact{snippet(5, "later geometry")});
    doc.append(Fact{snippet(9, "bad matrix", 4, 5)});

    struct Case {
        std::uint32_t id;
        bool geometry;
        const char *stream;  // nullptr: none
    };
    const Case cases[] = {
        {5, false, "no geometry"}, {5, true, "geometry"}, {7, false, "seven"}, {7, true, "seven"},
        {9, false, "bad matrix"},  {9, true, nullptr},     {6, false, nullptr}, {0, false, nullptr},
    };
    for (const Case &c : cases) {
        const SnippetFact *s = doc.findSnippet(c.id, c.geometry);
        if (!c.stream) {
            EXPECT_EQ(s, nullptr) << c.id << " " << c.geometry;
        } else {
            ASSERT_NE(s, nullptr) << c.id << " " << c.geometry;
            EXPECT_EQ(s->stream, c.stream);
        }
    }

    // Facts added after a lookup are found too, and do not displace earlier ones.
    doc.append(snippet(9, "good"));
    doc.append(snippet(11, "eleven"));
    ASSERT_NE(doc.findSnippet(9, true), nullptr);
    EXPECT_EQ(doc.findSnippet(9, true)->stream, "good");
    EXPECT_EQ(doc.findSnippet(9)->stream, "bad matrix");
    ASSERT_NE(doc.findSnippet(11), nullptr);
    EXPECT_EQ(doc.findSnippet(11)->stream, "eleven");

    // Replacing the table forgets the old numbers.
    std::vector<SnippetFact> taken = doc.takeSnippets();
    EXPECT_EQ(taken.size(), 7u);
    EXPECT_EQ(doc.findSnippet(5), nullptr);
    doc.replaceSnippets({snippet(1, "only")});
    EXPECT_EQ(doc.findSnippet(11), nullptr);
    ASSERT_NE(doc.findSnippet(1), nullptr);
    EXPECT_EQ(doc.findSnippet(1)->stream, "only");
}

// The index answers as a search of the table would, whether the numbers
// are 1, 2, 3 ... in table order (the table is its own index), close
// together (a list by number) or far apart (a map), and as the table grows
// after lookups: in order and then out of it, beyond the numbers it held
// (the list grows), and, from some round on, far beyond the table's size
// (the list gives way to the map).
TEST(Document, FindSnippetAnswersAsASearchOfTheTable)
{
    auto search = [](const std::vector<SnippetFact> &table, std::uint32_t id, bool geometry) -> const SnippetFact * {
        for (const SnippetFact &s : table)
            if (s.id == id && (!geometry || s.hasGeometry()))
                return &s;
        return nullptr;
    };
    constexpr std::uint32_t far = 50000000;
    const struct {
        std::uint32_t stride;
        int farFrom;      // the round from which every fourth number is far
        int inOrderUntil;  // the rounds before it number the snippets 1, 2, 3 ...
    } variants[] = {{1, 4, 0}, {3, 4, 0}, {1000, 4, 0}, {20000000, 4, 0}, {1, 2, 0},
                    {1, 0, 0}, {1, 4, 4},  {1, 4, 2},    {3, 2, 1}};
    std::mt19937 random(5);
    for (const auto &v : variants) {
        SCOPED_TRACE(std::to_string(v.stride) + " " + std::to_string(v.farFrom) + " " + std::to_string(v.inOrderUntil));
        Document doc;
        std::vector<SnippetFact> table;
        for (int round = 0; round < 4; ++round) {
            for (int k = 0; k < 60; ++k) {
                const std::uint32_t id =
                    round < v.inOrderUntil
                        ? static_cast<std::uint32_t>(table.size() + 1)
                        : static_cast<std::uint32_t>(random() % (40 + 30 * round)) * v.stride +
                              (round >= v.farFrom && k % 4 == 0 ? far : 0);
                SnippetFact s = random() % 3 ? snippet(id, "s" + std::to_string(table.size()))
                                             : snippet(id, "s" + std::to_string(table.size()), 3, 6);
                table.push_back(s);
                doc.append(std::move(s));
            }
            for (std::uint32_t n = 0; n < 160; ++n) {
                for (std::uint32_t offset : {0u, far})
                    for (bool geometry : {false, true}) {
                        const std::uint32_t id = n * v.stride + (n % 7 == 6 ? 1 : 0) + offset;
                        const SnippetFact *found = doc.findSnippet(id, geometry);
                        const SnippetFact *expected = search(table, id, geometry);
                        ASSERT_EQ(found == nullptr, expected == nullptr) << id << " " << geometry;
                        if (expected) {
                            EXPECT_EQ(found->stream, expected->stream) << id << " " << geometry;
                        }
                    }
            }
        }
    }
}

TEST(Document, PageOrderIgnoresSnippetsAddedBetweenPages)
{
    Document doc;
    for (std::int32_t n = 1; n <= 4; ++n) {
        doc.append(Fact{PageFact{{}, {n, n}}});
        doc.append(Fact{snippet(static_cast<std::uint32_t>(10 - n), "s")});
        doc.append(Fact{TocFact{static_cast<std::uint32_t>(n), "t", Target{}, 0, 1, 1, Kids{}}});
    }
    ASSERT_EQ(doc.pages().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(doc.pages()[i].ids, (std::vector<std::int32_t>{static_cast<std::int32_t>(i + 1),
                                                                 static_cast<std::int32_t>(i + 1)}));
    EXPECT_EQ(doc.snippets().front().id, 9u);
    EXPECT_EQ(doc.tocs().back().id, 4u);
}

TEST(Document, ClearEmptiesEveryTableAndTheIndex)
{
    Document doc;
    doc.append(Fact{CatalogFact{"c"}});
    doc.append(Fact{InfoFact{}});
    doc.append(Fact{DefaultsFact{}});
    doc.append(Fact{snippet(1, "s")});
    doc.append(Fact{PageFact{}});
    doc.append(Fact{TocFact{}});
    ASSERT_NE(doc.findSnippet(1), nullptr);
    doc.clear();
    EXPECT_TRUE(doc.empty());
    EXPECT_EQ(doc.findSnippet(1), nullptr);
    EXPECT_EQ(doc.firstCatalog(), nullptr);
    doc.append(Fact{snippet(1, "new")});
    ASSERT_NE(doc.findSnippet(1), nullptr);
    EXPECT_EQ(doc.findSnippet(1)->stream, "new");
}

// What is known of the snippets' streams belongs to the table it was found
// for: a snippet appended with what its stream holds keeps it, any other
// change to the snippets forgets it, and looks for another table are not
// kept at all.
TEST(Document, StreamLooksAreForgottenWhenTheSnippetsChange)
{
    auto twoSnippets = [] {
        Document doc;
        TextLook first, second;
        first.statementLines = {0, 7};
        second.carriageReturns = true;
        second.statementLines = {3};
        doc.append(snippet(1, "a"), first);
        doc.append(snippet(2, "b"), second);
        return doc;
    };
    Document doc = twoSnippets();
    ASSERT_TRUE(doc.statementLines(0));
    EXPECT_EQ(std::vector<std::uint32_t>(doc.statementLines(0)->begin(), doc.statementLines(0)->end()),
              (std::vector<std::uint32_t>{0, 7}));
    EXPECT_FALSE(doc.statementLines(1));  // its lines are read from a copy without carriage returns
    EXPECT_FALSE(doc.statementLines(2));
    ASSERT_EQ(doc.streamLooks().found.size(), 2u);
    EXPECT_TRUE(doc.streamLooks().found[1].carriageReturns);

    using Change = void (*)(Document &);
    const struct {
        Change change;
        bool emptied;
    } changes[] = {
        {[](Document &d) { d.append(snippet(3, "c")); }, false},
        {[](Document &d) { d.append(Fact{snippet(3, "c")}); }, false},
        {[](Document &d) { d.replaceSnippets(d.takeSnippets()); }, false},
        {[](Document &d) { d.clear(); }, true},
    };
    for (const auto &c : changes) {
        Document changed = twoSnippets();
        c.change(changed);
        EXPECT_FALSE(changed.statementLines(0));
        // Once forgotten, a snippet appended with its look does not bring
        // the others' back; in a table emptied, it is the first and its
        // own look is kept.
        TextLook ninth;
        ninth.statementLines = {4};
        changed.append(snippet(9, "d"), ninth);
        EXPECT_FALSE(changed.statementLines(1));
        if (c.emptied) {
            ASSERT_TRUE(changed.statementLines(0));
            EXPECT_EQ(changed.statementLines(0)->size(), 1u);
            EXPECT_EQ(changed.statementLines(0)->front(), 4u);
        } else {
            EXPECT_FALSE(changed.statementLines(0));
        }
    }
    Document other = twoSnippets();
    other.keepStreamLooks({{1}, {}, {0, 1}, {0}});  // one snippet's lines for a table of two
    EXPECT_FALSE(other.statementLines(0));
    Document taken = twoSnippets();
    Document::StreamLooks looks = taken.takeStreamLooks();
    EXPECT_FALSE(taken.statementLines(0));
    taken.keepStreamLooks(std::move(looks));
    EXPECT_TRUE(taken.statementLines(0));
}

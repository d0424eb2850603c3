// SPDX-License-Identifier: Apache-2.0
// Automatic pages: renumbering (pictures first, page lists follow) and the
// splitting of texts at "<page>" lines into snippets and pages of their own.
// Documents are written and compared as sim text.
#include "sim/autopages.h"
#include "sim/console.h"
#include "sim/errors.h"
#include "sim/reader.h"
#include "sim/runreport.h"
#include "sim/writer.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace kordoc::sim;
using kordoc::test::TempDir;
using kordoc::test::WorkingFolder;
using kordoc::test::writeFile;

namespace {

// Builds a Document from sim fact texts in the given order. A text that TermReader cannot read
// fails the test, naming the reader's error code and position, and the fact is appended all the
// same.
Document documentOf(const std::vector<std::string> &facts)
{
    Document doc;
    for (const std::string &text : facts) {
        TermReader r(text);
        Fact f;
        EXPECT_TRUE(r.readFact(f)) << text << ": " << r.error().code << " at " << r.error().position;
        doc.append(std::move(f));
    }
    return doc;
}

// Splits at '\n' and keeps only lines that end in one, so anything after the last newline is
// dropped: "a\nb" gives {"a"}. The expected outputs are compared against these pieces of
// documentText.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
        out.push_back(text.substr(from, lf - from));
    return out;
}

// Streams that name files: the files live in a folder that is the working
// folder while the document is rewritten.
class AutoPages : public ::testing::Test {
protected:
    // Writes the files that the cases' streams name. pic.jpg is a four-byte picture. flow.txt
    // holds a mark line written with CR LF. note.txt has no mark. data.z holds a mark, yet the
    // cases expect it to be passed through unsplit.
    void SetUp() override
    {
        writeFile(dir_.file("pic.jpg"), std::string("\xFF\xD8\xFF\xD9", 4));
        writeFile(dir_.file("flow.txt"), "A $p\r\n<page>\r\nB $p\r\n");
        writeFile(dir_.file("note.txt"), "Note $p\r\nline");
        writeFile(dir_.file("data.z"), "passed through\n<page>\nunchanged\n");
    }
    // Declared before cwd_ because members are built in declaration order: the folder exists
    // before it becomes the working folder. In reverse order at teardown, the working folder is
    // restored before the folder goes.
    TempDir dir_;
    WorkingFolder cwd_{dir_.path()};
};

}  // namespace

// Each case goes through renumber and then generatepages. In the first case, snippet 2's three
// pieces become snippets 2, 3 and 4. Header 1 loses its flag and is added to each generated page.
// Each piece's first $p takes the number of the page it lands on, so the last piece reads "C 3
// $p".
TEST_F(AutoPages, RenumberAndGenerate)
{
    struct Case {
        const char *name;
        std::vector<std::string> in;
        std::vector<std::string> out;  // snippets, then pages
    };
    const Case cases[] = {
        {"header and two marks",
         {R"(snippet(1,1,[0,0,8,1],[1,0,0,1,0,10],"Header $p"))",
          R"(snippet(2,0,[0,0,8,9],[1,0,0,1,0,0.5],"A $p\n<page>\nB $p\n<page>\nC $p $p"))",
          R"(apage([paper(0,0,8.5,11)],[1,2]))"},
         {R"(snippet(1,0,[0,0,8,1],[1,0,0,1,0,10],"Header 1"))", R"(snippet(2,0,[0,0,8,9],[1,0,0,1,0,0.5],"A 1"))",
          R"(snippet(3,0,[0,0,8,9],[1,0,0,1,0,0.5],"B 2"))", R"(snippet(4,0,[0,0,8,9],[1,0,0,1,0,0.5],"C 3 $p"))",
          R"(apage([paper(0,0,8.5,11)],[1,2]))", R"(apage([paper(0,0,8.5,11)],[3,1]))",
          R"(apage([paper(0,0,8.5,11)],[4,1]))"}},
        {"a mark at the very start or end is text",
         {R"(snippet(1,0,[],[],"<page>\nA"))", R"(snippet(2,0,[],[],"B\n<page>"))", R"(apage([],[1,2]))"},
         {R"(snippet(1,0,[],[],"<page>\nA"))", R"(snippet(2,0,[],[],"B\n<page>"))", R"(apage([],[1,2]))"}},
        {"marks around an empty line give an empty piece",
         {R"(snippet(1,0,[],[],"A\n<page>\n\n<page>\nB"))", R"(apage([],[1]))"},
         {R"(snippet(1,0,[],[],"A"))", R"(snippet(2,0,[],[],""))", R"(snippet(3,0,[],[],"B"))", R"(apage([],[1]))",
          R"(apage([],[2]))", R"(apage([],[3]))"}},
        {"two marks in a row are one mark",
         {R"(snippet(1,0,[],[],"A\n<page>\n<page>\nB"))", R"(apage([],[1]))"},
         {R"(snippet(1,0,[],[],"A"))", R"(snippet(2,0,[],[],"<page>\nB"))", R"(apage([],[1]))", R"(apage([],[2]))"}},
        {"of three marks in a row the first and the third count",
         {R"(snippet(1,0,[],[],"A\n<page>\n<page>\n<page>\nB"))", R"(apage([],[1]))"},
         {R"(snippet(1,0,[],[],"A"))", R"(snippet(2,0,[],[],"<page>"))", R"(snippet(3,0,[],[],"B"))",
          R"(apage([],[1]))", R"(apage([],[2]))", R"(apage([],[3]))"}},
        {"$p is numbered where it first stands, after other dollars",
         {R"(snippet(1,0,[],[],"cost $5, $$p and $p"))", R"(snippet(2,0,[],[],"ends in $"))", R"(apage([],[1,2]))"},
         {R"(snippet(1,0,[],[],"cost $5, $1 and $p"))", R"(snippet(2,0,[],[],"ends in $"))", R"(apage([],[1,2]))"}},
        {"a final mark line leaves an empty last piece",
         {R"(snippet(1,0,[],[],"A\n<page>\n"))", R"(apage([],[1]))"},
         {R"(snippet(1,0,[],[],"A"))", R"(snippet(2,0,[],[],""))", R"(apage([],[1]))", R"(apage([],[2]))"}},
        {"$p is numbered per piece, first occurrence only",
         {R"(snippet(1,0,[],[],"x\n<page>\nno mark\n<page>\n$p$p"))", R"(apage([],[1]))"},
         {R"(snippet(1,0,[],[],"x"))", R"(snippet(2,0,[],[],"no mark"))", R"(snippet(3,0,[],[],"3$p"))",
          R"(apage([],[1]))", R"(apage([],[2]))", R"(apage([],[3]))"}},
        {"a split snippet with flag 1 is not repeated; one-piece flagged ones are",
         {R"(snippet(1,1,[],[],"A\n<page>\nB"))", R"(snippet(2,1,[],[],"H"))", R"(snippet(3,0,[],[],"F"))",
          R"(apage([],[1,2,3]))"},
         {R"(snippet(1,0,[],[],"A"))", R"(snippet(2,0,[],[],"B"))", R"(snippet(3,0,[],[],"H"))",
          R"(snippet(4,0,[],[],"F"))", R"(apage([],[1,3,4]))", R"(apage([],[2,3]))"}},
        {"unknown numbers leave the list, the page stays",
         {R"(snippet(1,0,[],[],"A"))", R"(apage([],[1,9,1,-1]))", R"(apage([],[9]))", R"(apage([],[]))"},
         {R"(snippet(1,0,[],[],"A"))", R"(apage([],[1,1]))", R"(apage([],[]))", R"(apage([],[]))"}},
        {"generated pages follow their page, by snippet then piece",
         {R"(snippet(1,0,[],[],"a\n<page>\nb"))", R"(snippet(2,0,[],[],"c\n<page>\nd\n<page>\ne"))",
          R"(snippet(3,1,[],[],"h"))", R"(apage([ex("p1")],[1,2,3]))", R"(apage([ex("p2")],[2]))"},
         {R"(snippet(1,0,[],[],"a"))", R"(snippet(2,0,[],[],"b"))", R"(snippet(3,0,[],[],"c"))",
          R"(snippet(4,0,[],[],"d"))", R"(snippet(5,0,[],[],"e"))", R"(snippet(6,0,[],[],"h"))",
          R"(apage([ex("p1")],[1,3,6]))", R"(apage([ex("p1")],[2,6]))", R"(apage([ex("p1")],[4,6]))",
          R"(apage([ex("p1")],[5,6]))", R"(apage([ex("p2")],[3]))", R"(apage([ex("p2")],[4]))",
          R"(apage([ex("p2")],[5]))"}},
        {"a split snippet named twice on a page generates twice",
         {R"(snippet(1,0,[],[],"a\n<page>\nb"))", R"(apage([],[1,1]))"},
         {R"(snippet(1,0,[],[],"a"))", R"(snippet(2,0,[],[],"b"))", R"(apage([],[1,1]))", R"(apage([],[2]))",
          R"(apage([],[2]))"}},
        {"pictures are numbered first",
         {R"(snippet(7,0,[],[],"T"))", R"(snippet(3,1,[0,0,10,20],[],"pic.jpg"))", R"(apage([],[7,3]))"},
         {R"(snippet(1,1,[0,0,10,20],[],"pic.jpg"))", R"(snippet(2,0,[],[],"T"))", R"(apage([],[2,1]))"}},
        {"a picture with flag 1 is not repeated",
         {R"(snippet(1,0,[],[],"A\n<page>\nB"))", R"(snippet(2,1,[],[],"pic.jpg"))", R"(apage([],[1,2]))"},
         {R"(snippet(1,1,[],[],"pic.jpg"))", R"(snippet(2,0,[],[],"A"))", R"(snippet(3,0,[],[],"B"))",
          R"(apage([],[2,1]))", R"(apage([],[3]))"}},
        {"a missing picture is text",
         {R"(snippet(1,0,[],[],"gone.jpg"))", R"(apage([],[1]))"},
         {R"(snippet(1,0,[],[],"gone.jpg"))", R"(apage([],[1]))"}},
        {"marks written with CR LF in a file",
         {R"(snippet(1,0,[],[],"flow.txt"))", R"(apage([],[1]))"},
         {R"(snippet(1,0,[],[],"A 1"))", R"(snippet(2,0,[],[],"B 2\n"))", R"(apage([],[1]))", R"(apage([],[2]))"}},
        {"a file without a mark becomes inline text",
         {R"(snippet(1,0,[],[],"note.txt"))", R"(apage([],[1]))"},
         {R"(snippet(1,0,[],[],"Note 1\nline"))", R"(apage([],[1]))"}},
        {"a passed-through file after a split text keeps a number of its own",
         {R"(snippet(1,0,[],[],"a\n<page>\nb\n<page>\nc"))", R"(snippet(2,1,[],[],"data.z"))",
          R"(snippet(3,1,[],[],"t"))", R"(apage([],[1,2,3]))"},
         {R"(snippet(1,0,[],[],"a"))", R"(snippet(2,0,[],[],"b"))", R"(snippet(3,0,[],[],"c"))",
          R"(snippet(4,1,[],[],"data.z"))", R"(snippet(5,0,[],[],"t"))", R"(apage([],[1,4,5]))",
          R"(apage([],[2,5]))", R"(apage([],[3,5]))"}},
    };
    // Each case starts from a fresh document, so no numbering carries over between cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = documentOf(c.in);
        renumber(doc);
        generatepages(doc);
        EXPECT_EQ(lines(documentText(doc)), c.out);
        // std::set::insert returns false in .second for a number already seen, which catches two
        // snippets with the same number after generation.
        std::set<std::uint32_t> ids;
        for (const SnippetFact &s : doc.snippets())
            EXPECT_TRUE(ids.insert(s.id).second) << "number " << s.id << " twice";
    }
}

// renumber without generatepages puts the picture first as 1 and numbers the rest in order, so the
// two snippets numbered 5 get 2 and 3. The page list's 5 goes to the first of them, and the
// unknown 4 leaves the list.
TEST_F(AutoPages, RenumberAloneAndAgain)
{
    Document doc = documentOf({
        R"(snippet(5,1,[],[],"text five"))",
        R"(snippet(9,0,[],[],"pic.jpg"))",
        R"(snippet(5,0,[],[],"second five"))",
        R"(snippet(2,0,[],[],"a\n<page>\nb"))",
        R"(apage([],[5,9,2,4]))",
        R"(apage([],[9]))",
    });
    renumber(doc);
    const std::vector<std::string> once = {
        R"(snippet(1,0,[],[],"pic.jpg"))",        R"(snippet(2,1,[],[],"text five"))",
        R"(snippet(3,0,[],[],"second five"))",    R"(snippet(4,0,[],[],"a\n<page>\nb"))",
        R"(apage([],[2,1,4]))",                   R"(apage([],[1]))",
    };
    // The split text keeps its marks, since only generatepages cuts a stream into pieces.
    EXPECT_EQ(lines(documentText(doc)), once);
    ASSERT_NE(doc.findSnippet(4), nullptr);
    EXPECT_EQ(doc.findSnippet(4)->stream, "a\n<page>\nb");
    // A second renumber of an already renumbered document changes nothing.
    renumber(doc);
    EXPECT_EQ(lines(documentText(doc)), once);
}

// The streams are looked at on two threads in batches; the document and
// the "Reading" lines are those of looking at them one by one, whatever
// kinds of snippets follow each other.
TEST_F(AutoPages, TwoThreadsGiveTheSameDocumentAndLines)
{
    // Gathers everything the report prints, so the two runs' lines can be compared as one string.
    struct Lines : kordoc::Console {
        std::string text;
        void print(std::string_view t) override { text += t; }
    };
    // Eight streams of different kinds: inline text, a split text, a picture, files with and
    // without marks, a passed-through file, plain text and repeated marks.
    const std::string streams[] = {
        R"("text $p")",     R"("a\n<page>\nb $p")", R"("pic.jpg")",  R"("flow.txt")",
        R"("note.txt")",    R"("data.z")",           R"("plain")",    R"("x\n<page>\n<page>\n<page>\ny")",
    };
    std::vector<std::string> facts;
    std::string page = "apage([],[";
    for (int i = 1; i <= 700; ++i) {
        // Because 7 and 8 share no factor, (i * 7) % 8 runs through all eight streams in every
        // eight snippets. For i = 1, 2, 3 it picks 7, 6, 5, so neighbours always differ in kind.
        // The flag i % 2 marks every odd snippet.
        facts.push_back("snippet(" + std::to_string(i) + "," + std::to_string(i % 2) + ",[],[]," +
                        streams[(i * 7) % std::size(streams)] + ")");
        // Groups of five snippets share a page. The comma is left out for the first of each group
        // (i % 5 == 1), and the page closes at i % 5 == 0, so the 700 snippets give 140 pages.
        page += (i % 5 != 1 ? "," : "") + std::to_string(i);
        if (i % 5 == 0) {
            facts.push_back(page + "])");
            page = "apage([],[";
        }
    }
    std::string texts[2];
    Lines printed[2];
    // The bool indexes the arrays, so false fills slot 0 (one by one) and true fills slot 1 (two
    // threads). Both runs build their document from the same facts.
    for (bool parallel : {false, true}) {
        Document doc = documentOf(facts);
        renumber(doc);
        kordoc::RunReport report(&printed[parallel]);
        generatepages(doc, &report, parallel);
        texts[parallel] = documentText(doc);
    }
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_EQ(printed[1].text, printed[0].text);
    // Makes sure the files were really read, so the comparison above is not between two empty
    // logs.
    EXPECT_NE(printed[0].text.find("Reading flow.txt and checking for pages\n"), std::string::npos);
}

// A document with no facts needs no files and stays empty through both steps.
TEST(AutoPagesNoFiles, EmptyDocumentStaysEmpty)
{
    Document doc;
    renumber(doc);
    generatepages(doc);
    EXPECT_TRUE(doc.empty());
}

// Pages are counted before any is made: a document whose PDF could not hold
// its pages (two objects each, after twenty others) is refused at once and
// left as it was, however many pages it asks for.
TEST(AutoPagesNoFiles, PagesBeyondWhatAPdfHoldsAreRefusedUnchanged)
{
    // The page count is one page listing the split text, plus (pieces - 1) generated pages for
    // each listing, plus the plain pages.
    struct Case {
        const char *what;
        int pieces;       // of the one split text
        int listed;       // how often one page lists it
        int plainPages;   // pages besides
        const char *count;  // what the refusal names
    };
    // In the first case, 1 + 5000 × 4999 gives 24995001 pages. In the second, 1 + 1000 × 4194 +
    // 293 gives 4194294 pages. At two objects each, plus twenty, that is 8388608 objects, one more
    // than the 8388607 the refusal names.
    const Case cases[] = {
        {"25 million pages from a sim of 50 KB", 5000, 5000, 0, "24995001 pages"},
        {"one page more than fits", 4195, 1000, 293, "4194294 pages, whose PDF needs at least 8388608 objects"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A single snippet whose stream holds c.pieces pieces of "p" between mark lines, listed
        // c.listed times on one page.
        std::vector<std::string> facts = {
            "snippet(1,0,[0,0,1,1],[1,0,0,1,0,0],\"" + kordoc::test::repeated("p", c.pieces, "\\n<page>\\n") + "\")",
            "apage([],[" + kordoc::test::repeated("1", c.listed, ",") + "])"};
        for (int i = 0; i < c.plainPages; ++i)
            facts.push_back("apage([],[])");
        Document doc = documentOf(facts);
        renumber(doc);
        // Taken before generatepages, so the refused document can be checked for any change.
        const std::string before = documentText(doc);
        try {
            generatepages(doc);
            // Reached only if generatepages returns instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const kordoc::EngineError &e) {
            EXPECT_EQ(e.code(), kordoc::errc::TooManyObjects);
            EXPECT_NE(e.detail().find(c.count), std::string::npos) << e.detail();
            EXPECT_NE(e.detail().find("8388607"), std::string::npos) << e.detail();
        }
        // Compared with == inside EXPECT_TRUE, so a mismatch reports only the message and does not
        // print both large texts.
        EXPECT_TRUE(documentText(doc) == before) << "the document changed";
    }
}

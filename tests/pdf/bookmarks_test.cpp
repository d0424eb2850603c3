// SPDX-License-Identifier: Apache-2.0
// The outline: one item per toc fact and the outline root.
#include "pdftest.h"
#include "pdftest_folder.h"

#include <gtest/gtest.h>
#include <regex>

using namespace kordoc;
using namespace kordoc::pdftest;

namespace {

// Every /Parent, /Prev, /Next, /First and /Last of the outline items and
// the root names an object that is an outline item (or the root), so no
// reference points at another kind of object or at nothing.
void expectOutlineReferencesResolve(const std::string &pdf)
{
    // inUse maps each object number in use to its offset.
    const CrossReference x = crossReference(pdf);
    ASSERT_EQ(x.problem, "");
    const std::regex ref(R"(/(Parent|Prev|Next|First|Last) (\d+) 0 R)");
    for (auto [number, offset] : x.inUse) {
        const std::string text = object(pdf, number);
        // An item is known by its text starting with "<< /Title (", and object 19 is the root;
        // every other object is skipped.
        const bool item = text.rfind("<< /Title (", 0) == 0;
        if (!item && number != 19)
            continue;
        // Only references with generation 0 match the pattern.
        for (std::sregex_iterator m(text.begin(), text.end(), ref), end; m != end; ++m) {
            const auto target = static_cast<std::uint32_t>(std::stoul((*m)[2]));
            // A reference to a free or absent number stops the check at once.
            ASSERT_TRUE(x.inUse.count(target)) << "object " << number << " names " << target << ", which is free";
            EXPECT_TRUE(target == 19 || object(pdf, target).rfind("<< /Title (", 0) == 0)
                << "object " << number << " names " << target << ": " << object(pdf, target);
        }
    }
}

}  // namespace

TEST(Bookmarks, IntroExampleAndRoot)
{
    // The toc arguments read as id, title, destination, parent, previous, next and children, and
    // item id n is object 19 + n. Intro, id 2, is object 21: parent 0 is the root 19, and previous
    // 1 and next 3 give 20 and 22. sub(2,4,5) gives /Count -2 /First 23 /Last 24. An item naming
    // itself as previous or next, as One does, gets no /Prev or /Next.
    const std::string pdf = producePdf(
        {"apage([],[])", R"(toc(1,"One",goto(1,""),0,1,2,empty))", R"(toc(2,"Intro",goto(1,""),0,1,3,sub(2,4,5)))",
         R"(toc(3,"Three",goto(1,""),0,2,3,empty))", R"(toc(4,"Four",goto(1,""),2,4,5,empty))",
         R"(toc(5,"Five",goto(1,""),2,4,5,empty))"});
    EXPECT_EQ(object(pdf, 21), "<< /Title (Intro) /Dest [ 0 /XYZ null null null ] /Parent 19 0 R /Prev 20 0 R  /Next "
                               "22 0 R  /Count -2 /First 23 0 R /Last 24 0 R >> \nendobj\n");
    EXPECT_EQ(object(pdf, 20), "<< /Title (One) /Dest [ 0 /XYZ null null null ] /Parent 19 0 R  /Next 21 0 R   >> \nendobj\n");
    EXPECT_EQ(object(pdf, 24), "<< /Title (Five) /Dest [ 0 /XYZ null null null ] /Parent 21 0 R /Prev 23 0 R    >> \nendobj\n");
    // The root names its own children: the first and the last top-level
    // item, though the last fact processed is a nested one.
    EXPECT_EQ(object(pdf, 19), "<</First 20 0 R /Last 22 0 R /Count 3 >> \nendobj\n");
    // The font resource dictionary takes the first number after the five items, 25.
    EXPECT_NE(object(pdf, 25).find("/F1 5 0 R"), std::string::npos) << "the font resource dictionary follows";
}

TEST(Bookmarks, ItemFormsTable)
{
    struct Case {
        const char *name;
        std::string toc;
        std::string item;  // object 20
    };
    // With two pages, go(2, ...) gives /Dest page index 1. A quote in the title becomes the octal
    // escape \42, and parentheses and backslashes get a backslash.
    const Case cases[] = {
        {"leaf without siblings", R"(toc(1,"Only",goto(1,""),0,1,1,empty))",
         "<< /Title (Only) /Dest [ 0 /XYZ null null null ] /Parent 19 0 R    >> \nendobj\n"},
        {"title escaped", R"(toc(1,"(a) \\ \"q\"",goto(1,""),0,1,1,empty))",
         "<< /Title (\\(a\\) \\\\ \\42q\\42) /Dest [ 0 /XYZ null null null ] /Parent 19 0 R    >> \nendobj\n"},
        {"template", R"(toc(1,"Fit",go(2,"[ % /FitH 700 ]"),0,1,1,empty))",
         "<< /Title (Fit) /Dest [ 1 /FitH 700 ] /Parent 19 0 R    >> \nendobj\n"},
        {"go with 0 is a destination too", R"(toc(1,"Web",go(0,"http://example.com/"),0,1,1,empty))",
         "<< /Title (Web) /Dest [ -1 /XYZ null null null ] /Parent 19 0 R    >> \nendobj\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = producePdf({"apage([],[])", "apage([],[])", c.toc});
        EXPECT_EQ(object(pdf, 20), c.item);
        // Each case has one top-level item, so the root's first and last are both 20.
        EXPECT_EQ(object(pdf, 19), "<</First 20 0 R /Last 20 0 R /Count 1 >> \nendobj\n");
    }
}

TEST(Bookmarks, ThreeChildren)
{
    const std::string pdf = producePdf(
        {"apage([],[])", R"(toc(1,"Top",goto(1,""),0,1,2,sub(3,4,6)))", R"(toc(2,"Two",goto(1,""),0,1,3,empty))",
         R"(toc(3,"Three",goto(1,""),0,2,3,empty))", R"(toc(4,"A",goto(1,""),1,4,5,empty))",
         R"(toc(5,"B",goto(1,""),1,4,6,empty))", R"(toc(6,"C",goto(1,""),1,5,6,empty))"});
    // sub(3,4,6) gives /Count -3, with ids 4 and 6, objects 23 and 25, as first and last.
    EXPECT_EQ(object(pdf, 20), "<< /Title (Top) /Dest [ 0 /XYZ null null null ] /Parent 19 0 R  /Next 21 0 R  /Count -3 "
                               "/First 23 0 R /Last 25 0 R >> \nendobj\n");
    expectOutlineReferencesResolve(pdf);
}

TEST(Bookmarks, NestedItemsOnlyGiveAnEmptyRoot)
{
    // Both items have a nonzero parent, so none is top-level and the root gets only /Count 0. A's
    // parent 2 is object 21, which B fills.
    const std::string pdf = producePdf({"apage([],[])", R"(toc(1,"A",goto(1,""),2,1,1,empty))",
                                        R"(toc(2,"B",goto(1,""),1,2,2,empty))"});
    EXPECT_EQ(object(pdf, 19), "<</Count 0 >> \nendobj\n");
    EXPECT_EQ(object(pdf, 20), "<< /Title (A) /Dest [ 0 /XYZ null null null ] /Parent 21 0 R    >> \nendobj\n");
    EXPECT_TRUE(hasObject(pdf, 21));
}

// An item whose title does not convert has no object, and its number is a
// free entry; the root names only items that exist.
TEST(Bookmarks, TitleThatDoesNotConvert)
{
    // The first title does not convert, so item 1 is dropped while item 2 keeps object 21.
    const std::string pdf = producePdf({"apage([],[])", R"(toc(1,"bad pdf(\"x",goto(1,""),0,1,2,empty))",
                                        R"(toc(2,"Good",goto(1,""),0,1,2,empty))"});
    EXPECT_FALSE(hasObject(pdf, 20));
    EXPECT_EQ(object(pdf, 21), "<< /Title (Good) /Dest [ 0 /XYZ null null null ] /Parent 19 0 R    >> \nendobj\n");
    EXPECT_EQ(object(pdf, 19), "<</First 21 0 R /Last 21 0 R /Count 1 >> \nendobj\n");
    const CrossReference x = crossReference(pdf);
    // The dropped item's number stays in the table as a free entry and is not given to another
    // object.
    EXPECT_TRUE(x.free.count(20));
    EXPECT_TRUE(hasObject(pdf, 22)) << "the font resource dictionary";
}

// Input the composer never writes: every file is still sound, no number
// serves two objects and no outline reference lands elsewhere.
TEST(Bookmarks, IrregularTreesTable)
{
    struct Case {
        const char *name;
        std::initializer_list<std::string_view> tocs;
    };
    const Case cases[] = {
        {"ids out of order",
         {R"(toc(3,"C",goto(1,""),0,2,3,empty))", R"(toc(1,"A",goto(1,""),0,1,2,empty))",
          R"(toc(2,"B",goto(1,""),0,1,3,empty))"}},
        {"gaps", {R"(toc(1,"A",goto(1,""),0,1,5,empty))", R"(toc(5,"E",goto(1,""),0,1,5,empty))"}},
        {"duplicate ids", {R"(toc(1,"A",goto(1,""),0,1,1,empty))", R"(toc(1,"Again",goto(1,""),0,1,1,empty))"}},
        {"id 0", {R"(toc(0,"Zero",goto(1,""),0,0,0,empty))", R"(toc(1,"A",goto(1,""),0,1,1,empty))"}},
        {"missing relatives", {R"(toc(1,"A",goto(1,""),7,9,8,sub(2,11,12)))", R"(toc(2,"B",goto(1,""),0,3,4,empty))"}},
        {"huge id", {R"(toc(4000000000,"Far",goto(1,""),0,1,1,empty))", R"(toc(1,"A",goto(1,""),0,1,1,empty))"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim::Document doc = simDocument(c.tocs);
        // The snippet and the page come from documents of their own and are appended after the
        // tocs, so the page is placed last.
        doc.append(simDocument({R"(snippet(1,0,[0,0,1,1],[1,0,0,1,0,0],"Text"))"}, false).snippets().front());
        doc.append(simDocument({"apage([],[1])"}, false).pages().front());
        const std::string pdf = produce(doc);
        const CrossReference x = crossReference(pdf);
        ASSERT_EQ(x.problem, "");
        for (auto [number, offset] : x.inUse)
            EXPECT_EQ(pdf.substr(offset, std::to_string(number).size() + 7), std::to_string(number) + " 0 obj\r");
        // Every number below the table size is either in use or free.
        EXPECT_EQ(x.inUse.size() + x.free.size(), x.size);
        EXPECT_EQ(count(pdf, " 0 obj\r\n"), x.inUse.size()) << "each number opens one object";
        expectOutlineReferencesResolve(pdf);
        // Whatever ids the tocs use, the highest number, size - 1, must be the page.
        EXPECT_NE(object(pdf, x.size - 1).find("/Type /Page "), std::string::npos) << "the page is the last object";
    }
}

TEST(Bookmarks, ReaderResolvesEveryTitleToItsPage)
{
    test::TempDir dir;
    const std::string path = dir.file("outline.pdf");
    produceAt(simDocument({"apage([paper(0,0,8.5,11)],[])", "apage([paper(0,0,8.5,11)],[])",
                           "apage([paper(0,0,8.5,11)],[])", R"(toc(1,"One",goto(1,""),0,1,2,empty))",
                           R"(toc(2,"Intro",goto(2,""),0,1,5,sub(2,3,4)))", R"(toc(3,"Sub A",goto(3,""),2,3,4,empty))",
                           R"(toc(4,"Sub B",go(1,"[ % /Fit ]"),2,3,4,empty))",
                           R"(toc(5,"Last",goto(3,"[ % /FitH 700 ]"),0,2,5,empty))"}),
              path);
    // mutool prints one line per item and indents nested items by one more tab; zoom=nan,nan,nan
    // is an /XYZ destination whose values are null.
    const test::CommandResult r = test::runCommand("mutool show '" + path + "' outline");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "|\t\"One\"\t#page=1&zoom=nan,nan,nan\n"
                        "+\t\"Intro\"\t#page=2&zoom=nan,nan,nan\n"
                        "|\t\t\"Sub A\"\t#page=3&zoom=nan,nan,nan\n"
                        "|\t\t\"Sub B\"\t#page=1&view=Fit\n"
                        "|\t\"Last\"\t#page=3&view=FitH,92\n")  // 700 from the bottom of a 792-point page
        << "no warning either: the last item is a top-level one";
}

// Facts in tree order end with the last chapter's sections: the root's
// /Last must still be the last chapter, or readers repair the outline.
TEST(Bookmarks, LastFactNestedStillGivesAWellFormedRoot)
{
    test::TempDir dir;
    const std::string path = dir.file("tree.pdf");
    produceAt(simDocument({"apage([paper(0,0,8.5,11)],[])", "apage([paper(0,0,8.5,11)],[])",
                           R"(toc(1,"Chapter 1",goto(1,""),0,1,2,empty))",
                           R"(toc(2,"Chapter 2",goto(2,""),0,1,2,sub(1,3,3)))",
                           R"(toc(3,"Section 2.1",goto(2,""),2,3,3,empty))"}),
              path);
    const std::string pdf = test::readFile(path);
    // The root's /Last is 21, Chapter 2, and not 22, Section 2.1, even though Section 2.1 is the
    // last fact.
    EXPECT_EQ(object(pdf, 19), "<</First 20 0 R /Last 21 0 R /Count 2 >> \nendobj\n");
    const test::CommandResult r = test::runCommand("mutool show '" + path + "' outline");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "|\t\"Chapter 1\"\t#page=1&zoom=nan,nan,nan\n"
                        "+\t\"Chapter 2\"\t#page=2&zoom=nan,nan,nan\n"
                        "|\t\t\"Section 2.1\"\t#page=2&zoom=nan,nan,nan\n");
}

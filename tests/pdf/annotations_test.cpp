// SPDX-License-Identifier: Apache-2.0
// Notes, movies and links of text streams, and the pages' /Annots lists.
#include "pdftest.h"
#include "pdftest_folder.h"
#include "pdf/pdfwriter.h"
#include "pdf/textstream.h"
#include "sim/autopages.h"
#include "sim/streamlook.h"
#include "sim/errors.h"

#include <gtest/gtest.h>

#include <random>

using namespace kordoc;
using namespace kordoc::pdftest;

namespace {

// The snippet's transform moves its box one inch right and two up. An annotation rectangle
// [0,0,1,1] in inches therefore becomes [72 144 144 216] in points: 1×72 and 2×72 give the lower
// corner, and adding 72 to each gives the upper one.
constexpr std::string_view snippetAt12 = R"(snippet(1,0,[0,0,3,3],[1,0,0,1,1,2],"s.txt"))";

// qpdf's JSON of one object, with line ends and indentation taken out.
std::string qpdfObject(const std::string &json, const std::string &ref)
{
    // For ref "27 0 R" the key is the quoted "obj:27 0 R" followed by ": {". An object qpdf did
    // not list gives an empty string, which none of the searches below can match.
    const std::string key = "\"obj:" + ref + "\": {";
    std::size_t at = json.find(key);
    if (at == std::string::npos)
        return {};
    // The block stops at the next object's key, or at the end of the JSON for the last object, so
    // a search only matches inside the object asked for.
    std::size_t end = json.find("\"obj:", at + key.size());
    std::string block = json.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::string compact;
    // Each line end is skipped together with the spaces that indent the next line, so qpdf's
    // one-item-per-line arrays read as ["21 0 R","22 0 R"]. Spaces inside a line, such as the one
    // after a colon, stay.
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (block[i] == '\n') {
            while (i + 1 < block.size() && block[i + 1] == ' ')
                ++i;
            continue;
        }
        compact += block[i];
    }
    return compact;
}

}  // namespace

using Annotations = InFolder;

// One statement in the stream of a snippet placed one inch right and two
// up; the object it gives (the first annotation, object 21).
TEST_F(Annotations, TemplatesTable)
{
    // The movie cases find clip.avi. gone.avi is never put, so that case becomes a text note whose
    // /Contents is the statement's whole text.
    put("clip.avi", "not really a movie");
    struct Case {
        const char *name;
        std::string statement;
        std::string object;
    };
    // Notes, movies and go-to links write the rectangle with spaces inside the brackets; web and
    // launch links write it without them.
    const std::string r = "[ 72.00 144.00 144.00 216.00 ]", tight = "[72.00 144.00 144.00 216.00]";
    // The /Dest page is the goto or go argument minus one: goto(3) gives 2 and goto(2) gives 1. A
    // web address or missing sound that gives no action keeps go's 0 or -2, which gives -1 or -3.
    // Swapped corners are written in the order given.
    const Case cases[] = {
        {"note", R"(textannotation([0,0,1,1],"","Hello"))",
         "<</Type /Annot /Subtype /Text /Rect " + r + " /Contents (Hello)  >> \nendobj\n"},
        {"note escaped", R"(textannotation([0,0,1,1],"/Open true","a(b\\c"))",
         "<</Type /Annot /Subtype /Text /Rect " + r + " /Contents (a\\(b\\\\c) /Open true >> \nendobj\n"},
        {"movie, aspect form", R"(annot([0,0,1,1],"","320 240 clip.avi"))",
         "<</Type /Annot /Subtype /Movie /Rect " + r +
             " /Movie << /F (clip.avi) /Aspect [ 320 240 ]>> /A << /FWScale [ 1 1] >>   >> \nendobj\n"},
        {"movie, plain form", R"s(annot([0,0,1,1],"/T (m)","clip.avi"))s",
         "<</Type /Annot /Subtype /Movie /Rect " + r + " /Movie << /F (clip.avi)>> /T (m) >> \nendobj\n"},
        {"movie without its file", R"(annot([0,0,1,1],"","320 240 gone.avi"))",
         "<</Type /Annot /Subtype /Text /Rect " + r + " /Contents (320 240 gone.avi)  >> \nendobj\n"},
        {"corners kept as given", R"(textannotation([1,1,0,0],"","x"))",
         "<</Type /Annot /Subtype /Text /Rect [ 144.00 216.00 72.00 144.00 ] /Contents (x)  >> \nendobj\n"},
        {"web link", R"(link([0,0,1,1],"/Border [0 0 1]",go(0,"http://example.com/a")))",
         "<</Type /Annot /Subtype /Link /Rect " + tight +
             " /Border [0 0 1] /C [1 0 0.5] /A\n    << /Type /Action /S  /URI\n     /URI (http://example.com/a)>> >>\nendobj\n"},
        {"launch with parameters", R"(link([0,0,1,1],"",go(-1,"notepad.exe readme.txt")))",
         "<</Type /Annot /Subtype /Link /Rect " + tight +
             "  /C [1 0 0.5] /A  <<\n   /Type /Action /S /Launch\n   /Win <</F (notepad.exe) /P ( readme.txt)>>\n"
             "   >> >>\nendobj\n"},
        {"launch without", R"(link([0,0,1,1],"",go(-1,"notepad.exe")))",
         "<</Type /Annot /Subtype /Link /Rect " + tight +
             "  /C [1 0 0.5] /A  <<\n   /Type /Action /S /Launch\n   /Win <</F (notepad.exe) /P ()>>\n   >> >>\nendobj\n"},
        {"go-to page 3", R"(link([0,0,1,1],"",goto(3,"")))",
         "<</Type /Annot /Subtype /Link /Rect " + r + " /Dest [ 2 /XYZ null null null ]  /C [ 0 0 1 ] >>\nendobj\n"},
        {"go-to with a template", R"(link([0,0,1,1],"/Border [0 0 0]",go(3,"[ % /Fit ]")))",
         "<</Type /Annot /Subtype /Link /Rect " + r + " /Dest [ 2 /Fit ] /Border [0 0 0] /C [ 0 0 1 ] >>\nendobj\n"},
        {"go-to with /FitH", R"(link([0,0,1,1],"",goto(2,"[ % /FitH 700 ]")))",
         "<</Type /Annot /Subtype /Link /Rect " + r + " /Dest [ 1 /FitH 700 ]  /C [ 0 0 1 ] >>\nendobj\n"},
        {"web address as go-to", R"(link([0,0,1,1],"",goto(0,"http://example.com/a")))",
         "<</Type /Annot /Subtype /Link /Rect " + r + " /Dest [ -1 /XYZ null null null ]  /C [ 0 0 1 ] >>\nendobj\n"},
        {"web address that does not convert", R"(link([0,0,1,1],"",go(0,"pdf(\"x")))",
         "<</Type /Annot /Subtype /Link /Rect " + r + " /Dest [ -1 /XYZ null null null ]  /C [ 0 0 1 ] >>\nendobj\n"},
        {"sound without its file", R"(link([0,0,1,1],"",go(-2,"gone.raw")))",
         "<</Type /Annot /Subtype /Link /Rect " + r + " /Dest [ -3 /XYZ null null null ]  /C [ 0 0 1 ] >>\nendobj\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // s.txt is rewritten for each case before producing, so the one snippet placement reads
        // that case's statement, followed by a plain text line.
        put("s.txt", c.statement + "\nText\n");
        // Only the first page places the snippet; the two empty pages give the document a third
        // page for the go-to cases.
        const std::string pdf =
            producePdf({snippetAt12, "apage([paper(0,0,8.5,11)],[1])", "apage([],[])", "apage([],[])"});
        EXPECT_EQ(object(pdf, 21), c.object);
        // Annotation 21, form 22, contents 23 to 25, pages 26 to 28.
        EXPECT_NE(object(pdf, 26).find("/Annots [ 21 0 R  ]"), std::string::npos) << object(pdf, 26);
    }
}

// Two single "%" drop the text from the second on. The template is raw
// PDF from the sim, like Extra and Border, and is trusted: the array and
// the dictionary it leaves open spoil that one annotation, which every
// reader but Ghostscript gets past.
TEST_F(Annotations, TemplateWithTwoPlaceholders)
{
    // The page value fills the first % and no value is left for the second. The text from there
    // on, the closing bracket included, is dropped, so object 21 keeps an unclosed "[ 0 /XYZ"
    // followed by the rest of its dictionary.
    put("s.txt", "link([0,0,1,1],\"\",goto(1,\"[ % /XYZ % ]\"))\n");
    const sim::Document doc = simDocument({snippetAt12, "apage([],[1])"});
    // Each pair names a reader and a message it is expected to print about the spoilt object 21;
    // complaint must still come out empty.
    const Produced p = produceJudged(doc, {{"qpdf", "(object 21 0, offset"},
                                           {"qpdf", "operation succeeded with warnings"},
                                           {"poppler", "End of file inside array"},
                                           {"poppler", "End of file inside dictionary"},
                                           {"poppler", "Bad annotation destination position"},
                                           {"mupdf", "array not closed before end of file"},
                                           {"mupdf", "cannot load object (21 0 R)"},
                                           {"gs", "stopped by /typecheck"},
                                           {"pdf.js", "End of file inside array"}});
    EXPECT_EQ(p.complaint, "");
    EXPECT_EQ(object(p.bytes, 21),
              "<</Type /Annot /Subtype /Link /Rect [ 72.00 144.00 144.00 216.00 ] /Dest [ 0 /XYZ   /C [ 0 0 1 ] >>\n"
              "endobj\n");
    EXPECT_EQ(crossReference(p.bytes).problem, "");
    const std::string path = dir.file("spoilt.pdf");
    // The same document is written to a file so that pdfinfo can show the file still opens with
    // its one page.
    pdf::producefile(doc, path, pinnedOptions());
    const test::CommandResult info = test::runCommand("pdfinfo " + test::shellQuoted(path));
    EXPECT_NE(info.output.find("Pages:           1"), std::string::npos) << info.output;
}

TEST_F(Annotations, DoubledPercentOnlyIsError1109)
{
    // "%%" is a literal percent, so this template has no place for the page value. The value left
    // over is format error 1109, which leaves producefile as an EngineError.
    put("s.txt", "link([0,0,1,1],\"\",goto(1,\"[ %% /Fit ]\"))\n");
    pdf::MemorySink sink;
    try {
        pdf::producefile(simDocument({snippetAt12, "apage([],[1])"}), sink, pinnedOptions());
        FAIL() << "no error";
    } catch (const EngineError &e) {
        EXPECT_EQ(e.code(), 1109);
    }
}

TEST_F(Annotations, SoundLinkTwoObjectsPerProfile)
{
    // The sound holds a line feed, a CR LF and bytes above 0x7F. Any line-end conversion of the
    // data would change the six bytes that /Length 6 counts.
    const std::string sound = std::string("\x01\n\r\n\x80\xFF", 6);
    put("beep.raw", sound);
    struct Case {
        const char *name;
        pdf::Profile profile;
        const char *sound;
        std::string link, soundHead;
    };
    const std::string tight = "[72.00 144.00 144.00 216.00]";
    // The library profile writes /C 1 /B 8 and defaults to /R 10000 /E /Raw unless a rate and
    // encoding come before the file name. The generator profile leaves out /C and /B and adds
    // /Synchronous true to the action.
    const Case cases[] = {
        {"library", pdf::Profile::library(), "beep.raw",
         "<</Type /Annot /Subtype /Link /Rect " + tight +
             "  /C [1 0 0.5] /A   <<\n   /Type /Action /S /Sound \n   /Sound  22 0 R  >>\n>>\nendobj\n",
         "<< /Type /Sound /R 10000 /C 1 /B 8 /E /Raw /Length 6 >>\nstream\n"},
        {"library, rate and encoding", pdf::Profile::library(), "8000 Signed beep.raw",
         "<</Type /Annot /Subtype /Link /Rect " + tight +
             "  /C [1 0 0.5] /A   <<\n   /Type /Action /S /Sound \n   /Sound  22 0 R  >>\n>>\nendobj\n",
         "<< /Type /Sound /R 8000 /C 1 /B 8 /E /Signed /Length 6 >>\nstream\n"},
        {"generator", pdf::Profile::generator(nullptr), "beep.raw",
         "<</Type /Annot /Subtype /Link /Rect " + tight +
             "  /C [1 0 0.5] /A   <<\n   /Type /Action /S /Sound /Synchronous true\n   /Sound 22 0 R >>\n>>\nendobj\n",
         "<< /Type /Sound /R 10000 /E /Raw /Length 6 >>\nstream\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        put("s.txt", std::string("link([0,0,1,1],\"\",go(-2,\"") + c.sound + "\"))\nText\n");
        const std::string pdf = produce(simDocument({snippetAt12, "apage([],[1])"}), pinnedOptions(c.profile));
        EXPECT_EQ(object(pdf, 21), c.link);
        // The dictionary's line feeds are stored as CR LF, while the sound bytes follow the stream
        // line unchanged; endstream and endobj also end with CR LF.
        EXPECT_EQ(rawObject(pdf, 22), test::crlf(c.soundHead) + sound + "\r\nendstream\r\nendobj\r\n");
        // Object 22 is the sound the action names, not an annotation, so the page, object 25,
        // lists only 21.
        EXPECT_NE(object(pdf, 25).find("/Annots [ 21 0 R  ]"), std::string::npos) << "the sound is no annotation";
    }
}

// Notes first, then movies, then links, whatever the stream's order; every
// placement gets its own objects; each page lists its own.
TEST_F(Annotations, NumberingAndPageLists)
{
    // The stream holds a link, a movie and a note, in that order. No file m is put, so the movie
    // becomes a note whose contents are m.
    put("s.txt", "link([0,0,1,1],\"\",goto(1,\"\"))\nannot([0,0,1,1],\"\",\"m\")\ntextannotation([0,0,1,1],\"\",\"n\")\n");
    put("t.txt", "textannotation([0,0,1,1],\"\",\"two\")\n");
    // Page 1 places snippet 1. Page 2 places snippet 2, then 1, then 2 again, so its five
    // annotations follow placement order: "two" (24), n, m and the link (25 to 27), and "two"
    // again (28).
    const std::string pdf = producePdf(
        {snippetAt12, R"(snippet(2,0,[0,0,1,1],[1,0,0,1,0,0],"t.txt"))", "apage([],[1])", "apage([],[2,1,2])"});
    EXPECT_NE(object(pdf, 21).find("/Subtype /Text /Rect [ 72.00 144.00 144.00 216.00 ] /Contents (n)"),
              std::string::npos);
    EXPECT_NE(object(pdf, 22).find("/Contents (m)"), std::string::npos);
    EXPECT_NE(object(pdf, 23).find("/Subtype /Link"), std::string::npos);
    // Snippet 2's transform has no offset, so its [0,0,1,1] becomes [0 0 72 72] in points.
    EXPECT_NE(object(pdf, 24).find("/Rect [ 0.00 0.00 72.00 72.00 ] /Contents (two)"), std::string::npos);
    EXPECT_NE(object(pdf, 25).find("/Contents (n)"), std::string::npos);
    EXPECT_NE(object(pdf, 28).find("/Contents (two)"), std::string::npos);
    // Annotations 21 to 28, forms 29 and 30, contents 31 and 32, pages 33 and 34.
    EXPECT_NE(object(pdf, 33).find("/Annots [ 21 0 R 22 0 R 23 0 R  ]"), std::string::npos);
    EXPECT_NE(object(pdf, 34).find("/Annots [ 24 0 R 25 0 R 26 0 R 27 0 R 28 0 R  ]"), std::string::npos);
    // Objects 0 to 34 give 35 entries.
    EXPECT_EQ(crossReference(pdf).size, 35u);
}

TEST_F(Annotations, QpdfListsEachPagesLinksWithTheirActions)
{
    put("s.txt", "link([0,0,1,1],\"/Border [0 0 1]\",go(0,\"http://example.com/a\"))\n"
                 "link([0,1,1,2],\"\",goto(2,\"[ % /Fit ]\"))\nlink([0,2,1,3],\"\",go(-1,\"notepad.exe readme.txt\"))\n");
    // The second page places nothing, so its /Annots is an empty array.
    const std::string path = dir.file("links.pdf");
    pdf::producefile(simDocument({snippetAt12, "apage([paper(0,0,8.5,11)],[1])", "apage([paper(0,0,8.5,11)],[])"}),
                     path, pinnedOptions());
    EXPECT_EQ(test::pdfReadersComplaint(path), "");
    const test::CommandResult r = test::runCommand("qpdf --json '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    // Annotations 21 to 23, form 24, contents 25 and 26, pages 27 and 28.
    EXPECT_NE(qpdfObject(r.output, "27 0 R").find("\"/Annots\": [\"21 0 R\",\"22 0 R\",\"23 0 R\"]"),
              std::string::npos);
    EXPECT_NE(qpdfObject(r.output, "28 0 R").find("\"/Annots\": []"), std::string::npos);
    const std::string web = qpdfObject(r.output, "21 0 R");
    EXPECT_NE(web.find("\"/S\": \"/URI\""), std::string::npos) << web;
    // qpdf's JSON writes text strings with a u: prefix; the address itself comes through
    // unchanged.
    EXPECT_NE(web.find("\"/URI\": \"u:http://example.com/a\""), std::string::npos) << web;
    const std::string go = qpdfObject(r.output, "22 0 R");
    // goto(2) gives page index 1, and /Fit comes from the template.
    EXPECT_NE(go.find("\"/Dest\": [1,\"/Fit\"]"), std::string::npos) << go;
    const std::string launch = qpdfObject(r.output, "23 0 R");
    EXPECT_NE(launch.find("\"/S\": \"/Launch\""), std::string::npos) << launch;
    EXPECT_NE(launch.find("\"/F\": \"u:notepad.exe\""), std::string::npos) << launch;
    // The launch argument splits at the first space: /F gets the program and /P gets the rest,
    // leading space included.
    EXPECT_NE(launch.find("\"/P\": \"u: readme.txt\""), std::string::npos) << launch;
}

// Automatic-page generation notes where the lines that may be statements
// start while it scans a stream for page marks, and the annotation pass
// then reads only those lines: for texts of every mix of statements, text
// that looks like them, empty lines and line ends, that gives the
// statements, at the same lines, that going through the whole text gives.
TEST(AnnotationLines, KnownLinesGiveWhatTheWalkGives)
{
    // Records each statement's line and st.index(), so the two passes must agree on the kind of
    // statement as well as where it stands.
    struct Found {
        std::vector<std::size_t> lines;
        std::vector<std::size_t> kinds;
        void statement(sim::Statement &&st, std::size_t line)
        {
            lines.push_back(line);
            kinds.push_back(st.index());
        }
    };
    // Besides whole statements, the pieces hold near misses. These are bare names, unclosed calls,
    // a rectangle of three numbers, indented statements, empty lines, page numbers and page marks.
    const std::string_view pieces[] = {
        "link([0,0,1,1],\"\",go(1,\"\"))", "textannotation([0,0,1,1],\"\",\"n\")", " annot([0,0,1,1],\"\",\"m\")",
        "usefont(2,8)", "pdf(\"1 g\")", "linked text", "pdf", "link", "  pdf(\"x\")", "a text line", "$p",
        "<page>", "", "t", "p(", "usefont(2", "annot([0,0,1],\"\",\"m\")",
    };
    const std::vector<double> rect{0, 0, 5, 5};
    // A fixed seed gives the same 3000 texts on every run, so a failure repeats, and SCOPED_TRACE
    // prints the failing text.
    std::mt19937 random(24);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = pdftest::randomLines(random, pieces, 12);
        SCOPED_TRACE(text);
        sim::TextLook look;
        // This is the scan automatic-page generation makes; look.statementLines holds the lines it
        // noted.
        sim::lookAtText(text, look);
        Found walked, known;
        // walkstatements reads the whole text, while statementsAtLines reads only the noted lines.
        // Both must succeed and report the same lines and kinds.
        EXPECT_TRUE(pdf::walkstatements(text, rect, walked));
        EXPECT_TRUE(pdf::statementsAtLines(text, rect, look.statementLines, known));
        EXPECT_EQ(known.lines, walked.lines);
        EXPECT_EQ(known.kinds, walked.kinds);
    }
}

// Production reads the statement lines generation kept, and the lines of
// every other stream itself: a document made with them and the same made
// without them give the same bytes, with texts numbered ($p before and
// after statements), carriage returns, short streams and long ones.
TEST(AnnotationLines, KeptLinesGiveTheSameBytes)
{
    // 300 bytes of filler make a stream long; the one stream without it is the short case.
    const std::string filler(300, 'x');
    // The \n and \" here are escapes for the sim string each stream is written into below; in
    // these raw C++ strings they are not line feeds.
    const std::string streams[] = {
        "$p " + filler + R"(\nlink([0,0,1,1],\"\",go(1,\"\"))\ntextannotation([0,0,1,1],\"\",\"n\")\n$p)",
        filler + R"(\nlink([0,0,1,1],\"\",go(1,\"\")) $p\nlink([0,1,1,2],\"\",go(0,\"https://example.org/\")))",
        filler + R"(\r\nlink([0,0,1,1],\"\",go(1,\"\"))\r\n)",
        R"(link([0,0,1,1],\"\",go(1,\"\")))",
        filler + R"(\nlinked text\nusefont(2,8)\n)",
    };
    // lines owns the fact texts and facts holds views into them, so lines must outlive facts. It
    // is a fixed-size array, so the views never move.
    std::string lines[std::size(streams) * 2];
    std::vector<std::string_view> facts;
    for (std::size_t i = 0; i < std::size(streams); ++i) {
        // Snippet i+1 is placed alone on page i+1.
        lines[2 * i] = "snippet(" + std::to_string(i + 1) + ",0,[0,0,5,5],[1,0,0,1,1,1],\"" + streams[i] + "\")";
        lines[2 * i + 1] = "apage([paper(0,0,8.5,11)],[" + std::to_string(i + 1) + "])";
        facts.push_back(lines[2 * i]);
        facts.push_back(lines[2 * i + 1]);
    }
    sim::Document kept = simDocument({});
    for (std::string_view line : facts) {
        sim::TermReader reader(line);
        sim::Fact fact;
        ASSERT_TRUE(reader.readFact(fact)) << line;
        kept.append(std::move(fact));
    }
    // generatepages runs after renumber; the assertions below read the statement lines it left on
    // the snippets.
    sim::renumber(kept);
    sim::generatepages(kept);
    // The first stream is long and has only line feeds, so its lines were kept.
    ASSERT_TRUE(kept.statementLines(0));
    ASSERT_FALSE(kept.statementLines(2));  // carriage returns
    ASSERT_FALSE(kept.statementLines(3));  // short
    // Taking the snippets out and putting them back leaves the copy with no kept lines, so
    // production must go through every stream itself.
    sim::Document walked = kept;
    walked.replaceSnippets(walked.takeSnippets());
    ASSERT_FALSE(walked.statementLines(0));
    const std::string bytes = produce(kept);
    EXPECT_EQ(bytes, produce(walked));
    // Five links: one each in streams 0, 2 and 3, two in stream 1, and none in stream 4, whose
    // "linked text" is plain text.
    EXPECT_EQ(count(bytes, "/Subtype /Link"), 5u);
}

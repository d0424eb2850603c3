// SPDX-License-Identifier: Apache-2.0
// Pages, their content streams and the pictures they place.
#include "pdf/pdfwriter.h"
#include "pdftest.h"
#include "pdftest_folder.h"
#include "sim/errors.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace kordoc;
using namespace kordoc::pdftest;

namespace {

// The data between "stream" and "endstream" of an object as the engine built it.
std::string streamData(const std::string &object)
{
    const std::size_t at = object.find("stream\n");
    const std::size_t end = object.rfind("endstream");
    if (at == std::string::npos || end == std::string::npos)
        return {};
    return object.substr(at + 7, end - at - 7);
}

}  // namespace

TEST(Pages, TwoPagesNumberedInOrder)
{
    const std::string pdf = producePdf({R"(snippet(1,0,[0,0,1,1],[1,0,0,1,0,0],"One"))",
                                        R"(snippet(2,0,[0,0,1,1],[1,0,0,1,0,0],"Two"))", "apage([],[1])",
                                        "apage([paper(0,0,8.5,11)],[2])"});
    EXPECT_EQ(object(pdf, 3),
              "<</Type /Pages /Kids [ 25 0 R 26 0 R  ] /Count 2  /MediaBox [ 0.00 0.00 612.00 792.00 ]>> \nendobj\n");
    EXPECT_EQ(object(pdf, 23), "<<\n/Length 16\n>>\nstream\n q /Snip1 Do Q\n\nendstream\nendobj\n");
    EXPECT_EQ(object(pdf, 24), "<<\n/Length 16\n>>\nstream\n q /Snip2 Do Q\n\nendstream\nendobj\n");
    EXPECT_EQ(object(pdf, 25), "<</Type /Page  /Parent 3 0 R \n/Annots [  ] /Resources \n\t<< \n\t/XObject << "
                               "\n\t/Snip1 21 0 R \n\t\t>>\n\n\t/ProcSet 4 0 R \n\t>>\n \t  /Contents 23 0 R >> \nendobj\n");
    EXPECT_NE(object(pdf, 26).find("<</Type /Page  /MediaBox [ 0.00 0.00 612.00 792.00 ] /Parent 3 0 R"),
              std::string::npos);
    EXPECT_NE(object(pdf, 26).find("/Snip2 22 0 R "), std::string::npos);
    EXPECT_NE(object(pdf, 26).find("/Contents 24 0 R >>"), std::string::npos);
    EXPECT_LT(pdf.find("\r\n25 0 obj"), pdf.find("\r\n26 0 obj"));
}

TEST(Pages, EmptyPageAndPageAttributes)
{
    struct Case {
        const char *page;
        const char *attrs;
    };
    const Case cases[] = {
        {"apage([paper(0,0,8.5,11)],[])", " /MediaBox [ 0.00 0.00 612.00 792.00 ]"},
        {"apage([crop(0.5,0.5,8,10.5),paper(0,0,8.5,11)],[])",
         " /CropBox [ 36.00 36.00 576.00 756.00 ] /MediaBox [ 0.00 0.00 612.00 792.00 ]"},
        {R"(apage([paper(0,0,8.5,11),ex("/Rotate 90 /UserUnit 1"),crop(0,0,4,4)],[]))",
         " /MediaBox [ 0.00 0.00 612.00 792.00 ] /Rotate 90 /UserUnit 1 /CropBox [ 0.00 0.00 288.00 288.00 ]"},
        {"apage([],[])", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        const sim::Document doc = simDocument({"defaults([paper(0,0,8.5,11)])", c.page});
        const std::string pdf = produce(doc);
        EXPECT_EQ(object(pdf, 21), "<<\n/Length 0\n>>\nstream\n\nendstream\nendobj\n");
        EXPECT_EQ(object(pdf, 22), std::string("<</Type /Page ") + c.attrs +
                                       " /Parent 3 0 R \n/Annots [  ] /Resources \n\t<< \n\t/XObject << \n\t\t>>\n\n\t"
                                       "/ProcSet 4 0 R \n\t>>\n \t  /Contents 21 0 R >> \nendobj\n");
    }
}

// Both placements are drawn; the resources name the snippet once, in the
// order the page first names each (also where a page names many, which
// are looked up another way).
TEST(Pages, SnippetListedTwice)
{
    const std::string pdf =
        producePdf({R"(snippet(1,0,[0,0,1,1],[1,0,0,1,0,0],"T"))", "apage([paper(0,0,8.5,11)],[1,1])"});
    EXPECT_EQ(object(pdf, 22), "<<\n/Length 32\n>>\nstream\n q /Snip1 Do Q\n q /Snip1 Do Q\n\nendstream\nendobj\n");
    EXPECT_NE(object(pdf, 23).find("\n\t/XObject << \n\t/Snip1 21 0 R \n\t\t>>\n"), std::string::npos);

    const std::string many = producePdf({R"(snippet(1,0,[0,0,1,1],[1,0,0,1,0,0],"A"))",
                                         R"(snippet(2,0,[0,0,1,1],[1,0,0,1,1,1],"B"))",
                                         "apage([paper(0,0,8.5,11)],[2," + test::repeated("1,2", 20, ",") + ",1])"});
    EXPECT_NE(object(many, 24).find("\n\t/XObject << \n\t/Snip2 22 0 R \n\t/Snip1 21 0 R \n\t\t>>\n"),
              std::string::npos)
        << object(many, 24);
    EXPECT_EQ(count(object(many, 23), "/Snip1 Do"), 21u);
}

using Pictures = InFolder;

TEST_F(Pictures, ImagesArePaintedFirstInListOrder)
{
    copyFixture("rgb16x8.jpg", dir.file("pic.jpg"));
    const std::string pdf = producePdf({R"(snippet(1,0,[0,0,1,1],[1,0,0,1,0,0],"A"))",
                                        R"(snippet(2,0,[0,0,16,8],[1,0,0,1,1,1],"pic.jpg"))",
                                        R"(snippet(3,0,[0,0,1,1],[1,0,0,1,0,0],"B"))", "apage([],[1,2,3])"});
    // Renumbered: the picture is 1, A is 2 and B is 3, so the page lists [2,1,3].
    const std::string content = " q 16 0 0 8 72 72 cm /Snip1 Do Q\n q /Snip2 Do Q\n q /Snip3 Do Q\n";
    EXPECT_EQ(object(pdf, 24), "<<\n/Length " + std::to_string(test::crlf(content).size()) + "\n>>\nstream\n" +
                                   content + "\nendstream\nendobj\n");
    EXPECT_NE(object(pdf, 25).find("\n\t/Snip2 22 0 R \n\t/Snip1 21 0 R \n\t/Snip3 23 0 R \n"), std::string::npos);
}

// W = Width x a, H = Height x d, E and F in points, each rounded halves upward.
TEST_F(Pictures, PlacementRounding)
{
    copyFixture("rgb16x8.jpg", dir.file("pic.jpg"));
    struct Case {
        const char *rect, *matrix, *placement;
    };
    const Case cases[] = {
        {"[0,0,5,5]", "[0.5,0,0,-0.5,1,5]", " q 3 0 0 -2 72 360 cm /Snip1 Do Q\n"},
        {"[0,0,3,3]", "[0.5,0.7,0.7,-0.5,0,0]", " q 2 0 0 -1 0 0 cm /Snip1 Do Q\n"},
        {"[0,0,640.5,480]", "[1,0,0,1,-0.5,0.25]", " q 641 0 0 480 -36 18 cm /Snip1 Do Q\n"},
        {"[0,0,16,8]", "[0.49,0,0,1,0,0]", " q 8 0 0 8 0 0 cm /Snip1 Do Q\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.matrix);
        const std::string snippet = std::string("snippet(1,0,") + c.rect + "," + c.matrix + ",\"pic.jpg\")";
        const std::string pdf = producePdf({snippet, "apage([paper(0,0,8.5,11)],[1])"});
        EXPECT_EQ(streamData(object(pdf, 22)), std::string(c.placement) + "\n");
    }
    // Four pictures; the fourth is 640 by 480 pixels at half scale, one inch right and five up.
    const std::string pdf = producePdf(
        {R"(snippet(1,0,[0,0,16,8],[1,0,0,1,0,0],"pic.jpg"))", R"(snippet(2,0,[0,0,16,8],[1,0,0,1,0,0],"pic.jpg"))",
         R"(snippet(3,0,[0,0,16,8],[1,0,0,1,0,0],"pic.jpg"))",
         R"(snippet(4,0,[0,0,640,480],[0.5,0,0,0.5,1,5],"pic.jpg"))", "apage([paper(0,0,8.5,11)],[4])"});
    EXPECT_EQ(streamData(object(pdf, 25)), " q 320 0 0 240 72 360 cm /Snip4 Do Q\n\n");
}

TEST_F(Pictures, RgbHeadAndBytesAsTheFileHoldsThem)
{
    copyFixture("rgb16x8.jpg", dir.file("pic.jpg"));
    const std::string jpeg = test::readFile(dir.file("pic.jpg"));
    ASSERT_NE(jpeg.find('\n'), std::string::npos) << "the fixture must hold a byte 10";
    ASSERT_NE(jpeg.find('\r'), std::string::npos) << "the fixture must hold a byte 13";
    const std::string pdfPath = dir.file("out.pdf");
    const std::string pdf = produceAt(
        simDocument({R"(snippet(1,0,[0,0,16,8],[1,0,0,1,1,1],"pic.jpg"))", "apage([paper(0,0,8.5,11)],[1])"}), pdfPath);
    EXPECT_EQ(rawObject(pdf, 21), test::crlf("<< /Type /XObject /Subtype /Image /Name /Snip1 /Width 16  /Height 8 \n"
                                             "/BitsPerComponent 8 /ColorSpace /DeviceRGB /Length " +
                                             std::to_string(jpeg.size()) + " /Filter /DCTDecode >>\nstream\n") +
                                       jpeg + "\r\nendstream\r\nendobj\r\n");
    test::CommandResult r = test::runCommand("pdfimages -all '" + pdfPath + "' '" + dir.file("x") + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(test::readFile(dir.file("x-000.jpg")), jpeg) << "the extracted picture is the source file";
}

TEST_F(Pictures, FrameHeaderDecidesSizeBitsAndColourSpace)
{
    copyFixture("rgb16x8.jpg", dir.file("rgb.jpg"));
    copyFixture("gray16.jpg", dir.file("gray.jpg"));
    copyFixture("cmyk8.jpg", dir.file("cmyk.jpg"));
    put("fake.jpg", "not a picture at all");
    // The frame header behind three segments of 64 KB each: found all the
    // same, by reading the segments' markers only.
    const std::string rgb = test::readFile(dir.file("rgb.jpg"));
    std::string far = rgb.substr(0, 2);
    for (int i = 0; i < 3; ++i)
        far += "\xFF\xE1\xFF\xFF" + std::string(65533, 'x');
    put("far.jpg", far + rgb.substr(2));
    struct Case {
        const char *stream, *rect, *head;
    };
    const Case cases[] = {
        {"rgb.jpg", "[0,0,640.5,480]", "/Width 16  /Height 8 \n/BitsPerComponent 8 /ColorSpace /DeviceRGB "},
        {"far.jpg", "[0,0,1,1]", "/Width 16  /Height 8 \n/BitsPerComponent 8 /ColorSpace /DeviceRGB "},
        {"gray.jpg", "[0,0,16,16]", "/Width 16  /Height 16 \n/BitsPerComponent 8 /ColorSpace /DeviceGray "},
        {"cmyk.jpg", "[0,0,8,8]",
         "/Width 8  /Height 8 \n/BitsPerComponent 8 /ColorSpace /DeviceCMYK /Decode [ 1 0 1 0 1 0 1 0 ] "},
        {"fake.jpg", "[0,0,0.5,7]", "/Width 0.5  /Height 7 \n/BitsPerComponent 8 /ColorSpace /DeviceRGB "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stream);
        // The picture is listed by no page: it still gets its object. A
        // file that is no JPEG is copied all the same, which qpdf notes
        // (the other readers do not decode a picture no page shows).
        const Produced p = produceJudged(
            simDocument({std::string("snippet(1,0,") + c.rect + ",[1,0,0,1,0,0],\"" + c.stream + "\")",
                         R"(snippet(2,0,[0,0,1,1],[1,0,0,1,0,0],"Text"))", "apage([],[2])"}),
            std::string_view(c.stream) == "fake.jpg"
                ? std::vector<test::ExpectedComplaint>{{"qpdf", "Not a JPEG file"},
                                                       {"qpdf", "re-processed without filtering"},
                                                       {"qpdf", "operation succeeded with warnings"}}
                : std::vector<test::ExpectedComplaint>{});
        EXPECT_EQ(p.complaint, "");
        const std::string &pdf = p.bytes;
        const std::string size = std::to_string(test::readFile(dir.file(c.stream)).size());
        EXPECT_EQ(object(pdf, 21).substr(0, 400).find(std::string("<< /Type /XObject /Subtype /Image /Name /Snip1 ") +
                                                      c.head + "/Length " + size + " /Filter /DCTDecode >>\nstream\n"),
                  0u);
        EXPECT_EQ(object(pdf, 24).find("/Snip1"), std::string::npos) << "the page does not name it";
    }
}

// A sink that meddles with the files once, when the first bytes reach it:
// after every object number was planned and every size measured, while
// the bytes are being copied.
class MeddlingSink : public pdf::ByteSink {
public:
    explicit MeddlingSink(std::function<void()> meddle) : meddle_(std::move(meddle)) {}
    void write(const char *data, std::size_t size) override
    {
        if (meddle_)
            std::exchange(meddle_, nullptr)();
        bytes.append(data, size);
    }
    std::string bytes;

private:
    std::function<void()> meddle_;
};

// Pictures and sounds are copied a piece at a time as their objects are
// written: bytes as the file holds them, across any number of pieces, and
// a file that is no longer what was measured fails the run (2104) rather
// than making a stream lie about its /Length.
TEST_F(Pictures, BytesAreCopiedAsTheFileHoldsThemOrTheRunFails)
{
    const std::string rgb = test::readFile(test::sourcePath("tests/fixtures/rgb16x8.jpg"));
    // Three megabytes: a comment segment's worth of every byte value, over
    // and over, after the start of the picture.
    std::string filler;
    for (int i = 0; i < 65533; ++i)
        filler += static_cast<char>(i * 7);
    std::string big = rgb.substr(0, 2);
    for (int i = 0; i < 48; ++i)
        big += "\xFF\xFE\xFF\xFF" + filler;
    big += rgb.substr(2);
    const std::string sound(3u << 20, '\x80');
    auto resize = [this](const char *name, std::size_t size) {
        std::filesystem::resize_file(dir.file(name), size);
    };
    struct Case {
        const char *what;
        std::function<void()> meddle;
    };
    const Case cases[] = {
        {"unchanged", [] {}},
        {"the big picture shrinks while it is copied", [&] { resize("big.jpg", 1000); }},
        {"the small picture grows before it is copied", [&] { resize("small.jpg", rgb.size() + 1); }},
        {"the small picture vanishes before it is copied", [&] { std::filesystem::remove(dir.file("small.jpg")); }},
        {"the sound shrinks while it is copied", [&] { resize("tone.raw", 5); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put("big.jpg", big);
        put("small.jpg", rgb);
        put("tone.raw", sound);
        const sim::Document doc =
            simDocument({R"(snippet(1,0,[0,0,16,8],[1,0,0,1,1,1],"big.jpg"))",
                         R"(snippet(2,0,[0,0,16,8],[1,0,0,1,1,3],"small.jpg"))",
                         R"(snippet(3,0,[0,0,2,1],[1,0,0,1,1,5],"link([0,0,1,1],\"\",go(-2,\"tone.raw\"))\nPlay"))",
                         "apage([paper(0,0,8.5,11)],[1,2,3])"});
        MeddlingSink sink(c.meddle);
        try {
            pdf::producefile(doc, sink, pinnedOptions());
            EXPECT_EQ(c.what, std::string_view("unchanged")) << "no error";
            // The sound link and its sound (objects 21 and 22), then the
            // pictures (23 and 24), as written.
            auto bytesOf = [&sink](std::uint32_t number) {
                const std::string raw = rawObject(sink.bytes, number);
                const std::size_t from = raw.find("stream\r\n") + 8, to = raw.rfind("\r\nendstream");
                return raw.substr(from, to - from);
            };
            EXPECT_TRUE(bytesOf(22) == sound) << "the sound's bytes";
            EXPECT_TRUE(bytesOf(23) == big) << "the big picture's bytes";
            EXPECT_TRUE(bytesOf(24) == rgb) << "the small picture's bytes";
        } catch (const EngineError &e) {
            EXPECT_NE(c.what, std::string_view("unchanged")) << e.what();
            EXPECT_EQ(e.code(), errc::FileChanged);
            EXPECT_NE(e.detail().find("changed or vanished while the PDF was made"), std::string::npos);
        }
    }
}

TEST_F(Pictures, GrayscaleRendersLikeTheSourceAndExtractsUnchanged)
{
    copyFixture("gray16.jpg", dir.file("gray.jpg"));
    const std::string pdfPath = dir.file("gray.pdf");
    // A page of 16 by 16 points with the picture at one point per pixel.
    produceAt(simDocument({R"(snippet(1,0,[0,0,16,16],[1,0,0,1,0,0],"gray.jpg"))",
                           "apage([paper(0,0,0.2222222222222222,0.2222222222222222)],[1])"}),
              pdfPath);
    const Pixel top = renderPage(pdfPath).at(8, 3), bottom = renderPage(pdfPath).at(8, 12);
    EXPECT_NEAR(top.r, 64, 12);
    EXPECT_NEAR(top.g, 64, 12);
    EXPECT_NEAR(bottom.b, 192, 12);
    test::CommandResult r = test::runCommand("pdfimages -j '" + pdfPath + "' '" + dir.file("g") + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(test::readFile(dir.file("g-000.jpg")), test::readFile(dir.file("gray.jpg")));
}

TEST_F(Pictures, AdobeCmykRendersWithItsInkNotInverted)
{
    copyFixture("cmyk8.jpg", dir.file("cmyk.jpg"));
    const std::string pdfPath = dir.file("cmyk.pdf");
    produceAt(simDocument({R"(snippet(1,0,[0,0,8,8],[1,0,0,1,0,0],"cmyk.jpg"))",
                           "apage([paper(0,0,0.1111111111111111,0.1111111111111111)],[1])"}),
              pdfPath);
    // A little yellow ink and nothing else: a light yellow, not the near
    // black an inverted reading gives.
    const Pixel p = renderPage(pdfPath).at(4, 4);
    EXPECT_GT(p.r, 200);
    EXPECT_GT(p.g, 200);
    EXPECT_GT(p.b, 100);
    EXPECT_LT(p.b, 210);
}

TEST_F(Pictures, WhichStreamsArePictures)
{
    copyFixture("rgb16x8.jpg", dir.file("Photo.JPG"));
    copyFixture("rgb16x8.jpg", dir.file("a.jpeg"));
    copyFixture("rgb16x8.jpg", dir.file("scan.jif"));
    copyFixture("rgb16x8.jpg", dir.file("photo.jpg.txt"));
    put("a.jpe", "the text of a.jpe\n");
    struct Case {
        const char *stream;
        bool picture;
    };
    const Case cases[] = {{"Photo.JPG", true}, {"a.jpeg", true},  {"scan.jif", true}, {"photo.jpg.txt", true},
                          {"P*o.JPG", true},   {"a.jpe", false},  {"missing.jpg", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stream);
        const std::string pdf = producePdf(
            {std::string("snippet(1,0,[0,0,16,8],[1,0,0,1,0,0],\"") + c.stream + "\")", "apage([],[1])"});
        const std::string snip = object(pdf, 21);
        EXPECT_EQ(snip.find("/Subtype /Image") != std::string::npos, c.picture) << snip.substr(0, 120);
        if (std::string_view(c.stream) == "missing.jpg") {
            EXPECT_NE(snip.find("(missing.jpg)Tj T*"), std::string::npos) << "a missing picture shows its name";
        }
        if (std::string_view(c.stream) == "a.jpe") {
            EXPECT_NE(snip.find("(the text of a.jpe)Tj T*"), std::string::npos);
        }
    }
}

// A picture whose file is missing shows its name in the box the picture
// would have had (its pixels a point each, placed by its matrix), not
// where its pixel size read as inches would put it, far above the page. A
// line of text that only mentions a picture stays text in its own box. A
// name that is also a statement setting text in its box (a page number)
// is set in the picture's box too, in the form of its page.
TEST_F(Pictures, AMissingPictureShowsItsNameInItsBox)
{
    const std::string path = dir.file("out.pdf");
    const std::string pdf = produceAt(simDocument({R"(snippet(1,0,[0,0,320,240],[0.5,0,0,0.5,1,2],"gone.jpg"))",
                                                   R"(snippet(2,0,[0,0,3,1],[1,0,0,1,1,9],"See gone.jpg for it"))",
                                                   R"(snippet(3,0,[0,0,200,100],[1,0,0,1,4,6],"My Photo.JPEG"))",
                                                   R"sim(snippet(4,0,[0,0,100,50],[1,0,0,1,5,1],"pagenumber(\"%p.jpg\")"))sim",
                                                   "apage([paper(0,0,8.5,11)],[1,2,3,4])"}),
                                      path);
    // Snippet 4's form is the page's own, after the four numbers.
    EXPECT_NE(object(pdf, 25).find("/BBox [ 0 0 100 50 ] /Matrix [ 1.00 0.00 0.00 1.00 360.00 72.00 ]"),
              std::string::npos)
        << object(pdf, 25);
    EXPECT_NE(object(pdf, 25).find("(1.jpg)Tj"), std::string::npos) << object(pdf, 25);
    EXPECT_NE(object(pdf, 21).find("/BBox [ 0 0 320 240 ] /Matrix [ 0.50 0.00 0.00 0.50 72.00 144.00 ]"),
              std::string::npos);
    EXPECT_NE(object(pdf, 21).find("1 0 0 1 0.00 228.00 Tm\n(gone.jpg)Tj T*\n"), std::string::npos);
    EXPECT_NE(object(pdf, 22).find("/BBox [ 0 0 216 72 ]"), std::string::npos);
    EXPECT_NE(object(pdf, 23).find("/BBox [ 0 0 200 100 ]"), std::string::npos);
    // Drawn: gone.jpg in the top of its 160 by 120 point box at (72, 144)
    // (rows 528 to 648 from the top), My Photo.JPEG in its box at (288, 432).
    const Rendering page = renderPage(path);
    EXPECT_GT(page.darkPixels(72, 528, 232, 548), 0);
    EXPECT_EQ(page.darkPixels(72, 548, 232, 648), 0);
    EXPECT_GT(page.darkPixels(288, 260, 488, 280), 0);
    // 1.jpg in the top of its 100 by 50 point box at (360, 72).
    EXPECT_GT(page.darkPixels(360, 670, 460, 690), 0);
    EXPECT_EQ(page.darkPixels(360, 690, 460, 720), 0);
}

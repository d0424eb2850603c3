// SPDX-License-Identifier: Apache-2.0
// composer.pdf, the composer's help document, as a reader meets it: sound
// for the PDF readers, complete and in order, its outline and contents
// leading to their pages, and every picture of a window in it as taken.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kordoc::test {
namespace {

namespace fs = std::filesystem;

std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    for (std::size_t f = text.find(part); f != std::string::npos; f = text.find(part, f + 1))
        ++n;
    return n;
}

TEST(ComposerHelp, PassesTheReadersAndCoversTheComposerInOrder)
{
    ASSERT_EQ(pdfReadersComplaint(KORDOC_COMPOSER_HELP), "");
    const CommandResult info = runCommand("pdfinfo " + shellQuoted(KORDOC_COMPOSER_HELP));
    EXPECT_NE(info.output.find("\nPages:           8\n"), std::string::npos) << info.output;
    const std::string text = pdfText(KORDOC_COMPOSER_HELP);
    std::size_t at = 0;
    for (const char *expected :
         {"What the composer does", "A first PDF in five steps", "Contents", "Part 1 of 7", "The workspace",
          "The control panel", "The properties strip", "Part 2 of 7", "Laying out a publication", "Pictures",
          "Save Clip As Jpeg", "Part 3 of 7", "Streams and the stream editor", "Text that flows over pages",
          "The first $p in", "The stream editor", "Stay on top", "Saving and opening sim files", "Part 4 of 7", "PDF statements", "textannotation",
          "go(-2,\"10000 RAW chime.raw\")", "The statements dialog", "Part 5 of 7", "Plug-ins",
          "the composer passes \"2.0\"", "Extra sim facts", "Part 6 of 7", "Create PDF", "The viewer",
          "The quick buttons", "Minimize to tray", "Part 7 of 7", "The splash and the mini help", "About...",
          "Settings", "composer.pdf"}) {
        const std::size_t found = text.find(expected, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << expected << "\n" << text;
        at = found;
    }
}

TEST(ComposerHelp, OutlineAndContentsLeadToTheirPages)
{
    const CommandResult outline = runCommand("mutool show " + shellQuoted(KORDOC_COMPOSER_HELP) + " outline");
    ASSERT_EQ(outline.status, 0) << outline.output;
    for (const char *item :
         {"\"Korvel Composer help\"\t#page=1", "\"The workspace\"\t#page=2", "\"Laying out a publication\"\t#page=3",
          "\"Streams and the stream editor\"\t#page=4", "\"PDF statements\"\t#page=5",
          "\"Plug-ins and extra sim facts\"\t#page=6", "\"Making the PDF, the viewer and its quick buttons\"\t#page=7",
          "\"The small windows, the settings and the files\"\t#page=8"})
        EXPECT_NE(outline.output.find(item), std::string::npos) << item << "\n" << outline.output;
    EXPECT_EQ(outline.output.find("warning"), std::string::npos) << outline.output;

    // The cover's contents lead to pages 2 to 8 (indexes 1 to 7); each of
    // those pages leads back to the cover from its footer.
    const std::string pdf = readFile(KORDOC_COMPOSER_HELP);
    for (int index = 1; index <= 7; ++index)
        EXPECT_EQ(occurrences(pdf, "/Dest [ " + std::to_string(index) + " /XYZ null null null ] /Border [0 0 0]"), 1u)
            << index;
    EXPECT_EQ(occurrences(pdf, "/Dest [ 0 /XYZ null null null ] /Border [0 0 0]"), 7u);
}

// A picture the sim names but korgen cannot find becomes its name in
// text, silently; and the PDF labels every picture as 8-bit RGB, which a
// grey or progressive JPEG is not. So every picture beside the sim must be
// in the PDF byte for byte, and be a baseline JPEG of three components.
TEST(ComposerHelp, EveryPictureIsInItAsTaken)
{
    const std::string pdf = readFile(KORDOC_COMPOSER_HELP);
    int pictures = 0;
    for (const auto &entry : fs::directory_iterator(sourcePath("docs/composer"))) {
        if (entry.path().extension() != ".jpg")
            continue;
        ++pictures;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string jpeg = readFile(entry.path().string());
        EXPECT_NE(pdf.find(jpeg), std::string::npos) << "not in composer.pdf";
        // The frame header: baseline (SOF0), 8 bits, three components.
        const std::size_t frame = jpeg.find("\xFF\xC0");
        ASSERT_NE(frame, std::string::npos) << "not a baseline JPEG";
        ASSERT_GT(jpeg.size(), frame + 9);
        EXPECT_EQ(static_cast<unsigned char>(jpeg[frame + 4]), 8u);
        EXPECT_EQ(static_cast<unsigned char>(jpeg[frame + 9]), 3u) << "not an RGB picture";
        EXPECT_EQ(jpeg.find("\xFF\xC2"), std::string::npos) << "a progressive JPEG";
    }
    EXPECT_EQ(pictures, 9);
    EXPECT_EQ(occurrences(pdf, "/Subtype /Image"), 9u);
}

}  // namespace
}  // namespace kordoc::test

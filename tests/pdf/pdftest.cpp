// SPDX-License-Identifier: Apache-2.0
#include "pdftest.h"

#include "sim/autopages.h"
#include "sim/reader.h"
#include "support/testsupport.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace kordoc::pdftest {

namespace {

// Builds sim documents from text lines, turns them into PDFs through the engine, and gives tests
// ways to read the results back: objects cut out by number, the cross-reference table parsed,
// bytes compared with golden files, and pages drawn by pdftoppm and sampled pixel by pixel. Object
// lookups rely on the engine's CRLF line ends, where each object opens with "\r\n<n> 0 obj\r\n"
// and closes with "endobj\r\n". object() drops the CR of each pair so tests can compare LF text.
// The produce helpers write into a temporary folder and return the file's bytes as read back.
template <class Lines>
sim::Document documentOf(const Lines &lines, bool regular)
{
    sim::Document doc;
    for (std::string_view line : lines) {
        sim::Fact f;
        sim::TermReader reader(line);
        // A line that does not read is reported and skipped, so the rest of the document still
        // builds and later expectations show what went missing.
        if (!reader.readFact(f)) {
            ADD_FAILURE() << "sim line does not read (error " << reader.error().code << " at "
                          << reader.error().position << "): " << line;
            continue;
        }
        doc.append(std::move(f));
    }
    // Only regular documents are renumbered and given generated pages; passing false keeps the
    // facts exactly as read.
    if (regular) {
        sim::renumber(doc);
        sim::generatepages(doc);
    }
    return doc;
}

}  // namespace

sim::Document simDocument(std::initializer_list<std::string_view> lines, bool regular)
{
    return documentOf(lines, regular);
}

sim::Document simDocument(std::span<const std::string> lines, bool regular)
{
    return documentOf(lines, regular);
}

pdf::ProduceOptions pinnedOptions(pdf::Profile profile)
{
    pdf::ProduceOptions o;
    o.profile = profile;
    // A fixed creation time keeps the bytes the same from run to run, which golden files and exact
    // object checks need.
    o.creationTime = pinnedTime;
    o.creationTimeUtc = true;
    return o;
}

std::string produceAt(const sim::Document &doc, const std::string &path, const pdf::ProduceOptions &options)
{
    pdf::producefile(doc, path, options);
    // The file is returned even when a reader complains; the failed expectation is recorded
    // without stopping the test.
    std::string complaint = test::pdfReadersComplaint(path);
    EXPECT_EQ(complaint, "") << "the PDF readers refuse " << path;
    return test::readFile(path);
}

std::string produce(const sim::Document &doc, const pdf::ProduceOptions &options)
{
    test::TempDir dir;
    return produceAt(doc, dir.file("out.pdf"), options);
}

Produced produceJudged(const sim::Document &doc, const std::vector<test::ExpectedComplaint> &expected,
                       const pdf::ProduceOptions &options)
{
    test::TempDir dir;
    Produced p;
    pdf::producefile(doc, dir.file("out.pdf"), options);
    // Unlike produceAt, complaints named in expected are tolerated; only the others end up in
    // complaint.
    p.complaint = test::unexpectedComplaints(dir.file("out.pdf"), expected);
    p.bytes = test::readFile(dir.file("out.pdf"));
    return p;
}

std::string producePdf(std::initializer_list<std::string_view> lines) { return produce(simDocument(lines)); }

std::string lf(std::string_view bytes)
{
    std::string s;
    s.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Only the CR of a CRLF pair is dropped; a lone CR stays, so "a\r\r\nb" becomes "a\r\nb".
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        s += bytes[i];
    }
    return s;
}

namespace {
std::size_t objectStart(std::string_view pdf, std::uint32_t number)
{
    // Matching the CRLF before the number keeps object 1 from matching inside "21 0 obj".
    const std::string opener = "\r\n" + std::to_string(number) + " 0 obj\r\n";
    std::size_t at = pdf.find(opener);
    return at == std::string_view::npos ? at : at + opener.size();
}
}  // namespace

std::string rawObject(std::string_view pdf, std::uint32_t number)
{
    std::size_t start = objectStart(pdf, number);
    if (start == std::string_view::npos)
        return {};
    std::size_t end = pdf.find("endobj\r\n", start);
    if (end == std::string_view::npos)
        return {};
    // The object runs from just after its opener through "endobj\r\n" inclusive, hence the 8.
    return std::string(pdf.substr(start, end + 8 - start));
}

std::string object(std::string_view pdf, std::uint32_t number) { return lf(rawObject(pdf, number)); }

bool hasObject(std::string_view pdf, std::uint32_t number)
{
    return objectStart(pdf, number) != std::string_view::npos;
}

CrossReference crossReference(std::string_view pdf)
{
    CrossReference x;
    std::size_t sx = pdf.rfind("\r\nstartxref\r\n");
    if (sx == std::string_view::npos) {
        x.problem = "no startxref";
        return x;
    }
    // The 13 bytes of "\r\nstartxref\r\n" are skipped, and the offset is read from at most 24
    // bytes after them.
    x.startxref = std::strtoull(std::string(pdf.substr(sx + 13, 24)).c_str(), nullptr, 10);
    if (pdf.substr(x.startxref, 6) != "xref\r\n") {
        x.problem = "startxref does not point at xref";
        return x;
    }
    std::size_t p = x.startxref + 6;
    std::size_t eol = pdf.find("\r\n", p);
    std::string first(pdf.substr(p, eol - p));
    // Only one subsection starting at object 0 is accepted; its entry count follows the "0 ".
    if (first.rfind("0 ", 0) != 0) {
        x.problem = "subsection does not start at 0: " + first;
        return x;
    }
    x.entries = static_cast<std::uint32_t>(std::strtoul(first.c_str() + 2, nullptr, 10));
    p = eol + 2;
    // Each entry is exactly 20 bytes: ten digits, a space at 10, five digits, a space at 16, n or
    // f at 17, then CRLF.
    for (std::uint32_t n = 0; n < x.entries; ++n, p += 20) {
        std::string_view e = pdf.substr(p, 20);
        if (e.size() != 20 || e.substr(18) != "\r\n" || e[10] != ' ' || e[16] != ' ' ||
            (e[17] != 'n' && e[17] != 'f')) {
            x.problem = "entry " + std::to_string(n) + " is not 20 bytes of the entry form: " + std::string(e);
            return x;
        }
        std::uint64_t value = std::strtoull(std::string(e.substr(0, 10)).c_str(), nullptr, 10);
        // An in-use entry keeps its byte offset, a free one keeps the number in its first field.
        if (e[17] == 'n')
            x.inUse[n] = value;
        else
            x.free[n] = static_cast<std::uint32_t>(value);
    }
    if (pdf.substr(p, 9) != "trailer\r\n") {
        x.problem = "no trailer after the entries";
        return x;
    }
    std::size_t size = pdf.find("/Size ", p);
    // /Size is taken from its first appearance after the entries.
    x.size = static_cast<std::uint32_t>(std::strtoul(std::string(pdf.substr(size + 6, 12)).c_str(), nullptr, 10));
    return x;
}

void expectGolden(std::string_view bytes, const std::string &name)
{
    const std::string path = test::sourcePath("tests/golden/pdf/" + name);
    // Only the value "1" rewrites the golden file, and the check then passes without comparing.
    if (const char *r = std::getenv("KORDOC_REGENERATE_GOLDEN"); r && std::string_view(r) == "1") {
        test::writeFile(path, bytes);
        return;
    }
    ASSERT_TRUE(test::exists(path)) << path << " is missing; run with KORDOC_REGENERATE_GOLDEN=1 to write it";
    const std::string golden = test::readFile(path);
    if (golden == bytes)
        return;
    // The scan stops at the first differing byte, counting newlines so the message can show the
    // whole line from both sides.
    std::size_t at = 0, line = 1, lineStart = 0;
    while (at < golden.size() && at < bytes.size() && golden[at] == bytes[at]) {
        if (golden[at] == '\n')
            ++line, lineStart = at + 1;
        ++at;
    }
    // Both sides show the line that starts at lineStart, or "<end of file>" when one is shorter
    // and ends before it.
    auto lineOf = [lineStart](std::string_view s) {
        std::size_t end = s.find('\n', lineStart);
        return lineStart >= s.size() ? std::string("<end of file>")
                                     : std::string(s.substr(lineStart, end == std::string_view::npos
                                                                           ? std::string_view::npos
                                                                           : end + 1 - lineStart));
    };
    ADD_FAILURE() << name << " differs from its golden file at byte " << at << ", line " << line
                  << "\n  golden:   " << ::testing::PrintToString(lineOf(golden))
                  << "\n  produced: " << ::testing::PrintToString(lineOf(bytes))
                  << "\n(KORDOC_REGENERATE_GOLDEN=1 rewrites it on purpose)";
}

void copyFixture(std::string_view fixture, const std::string &to)
{
    const std::string from = test::sourcePath("tests/fixtures/" + std::string(fixture));
    ASSERT_TRUE(test::exists(from)) << from;
    test::writeFile(to, test::readFile(from));
}

std::size_t count(std::string_view text, std::string_view what)
{
    std::size_t n = 0;
    // The search resumes after each match, so overlapping matches count once: "aa" in "aaaa"
    // counts 2.
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}


Pixel Rendering::at(int x, int y) const
{
    // Outside the picture a default Pixel comes back instead of reading past rgb.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {};
    // Rows of width pixels at three bytes each: pixel (8, 3) of a 16-pixel-wide page starts at
    // byte (3 x 16 + 8) x 3 = 168.
    const std::size_t i = static_cast<std::size_t>(y * width + x) * 3;
    auto byte = [this](std::size_t k) { return static_cast<int>(static_cast<unsigned char>(rgb[k])); };
    return {byte(i), byte(i + 1), byte(i + 2)};
}

int Rendering::darkPixels(int x0, int y0, int x1, int y1) const
{
    int dark = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (const Pixel p = at(x, y); p.r >= 0 && p.r + p.g + p.b < 3 * 128)
                ++dark;
    return dark;
}

Rendering renderPage(const std::string &pdf, int page)
{
    const std::string n = std::to_string(page);
    const std::string out = pdf + "-page" + n;
    // At 72 dots per inch one pixel is one point, so tests give boxes in points, with y counted
    // down from the top.
    test::CommandResult r = test::runCommand("pdftoppm -r 72 -f " + n + " -l " + n + " -singlefile " +
                                             test::shellQuoted(pdf) + " " + test::shellQuoted(out));
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string ppm = test::readFile(out + ".ppm");
    Rendering p;
    int max = 0, used = 0;
    // %n records the header length; a single whitespace byte follows the maximum value, then width
    // x height x 3 raster bytes must all be present.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &max, &used) != 3 ||
        ppm.size() < static_cast<std::size_t>(used + 1) + std::size_t(p.width) * std::size_t(p.height) * 3) {
        ADD_FAILURE() << "pdftoppm drew no page " << n << " of " << pdf;
        return {};
    }
    p.rgb = ppm.substr(static_cast<std::size_t>(used + 1));
    return p;
}

std::string randomLines(std::mt19937 &random, std::span<const std::string_view> pieces, int mostLines)
{
    std::string text;
    // The line count runs from 0 to mostLines - 1; mostLines must be above zero, as it is the
    // divisor.
    const int lines = static_cast<int>(random() % static_cast<unsigned>(mostLines));
    for (int i = 0; i < lines; ++i) {
        text += pieces[random() % pieces.size()];
        // The last line ends with a newline only half the time, so texts both with and without a
        // trailing newline come up.
        if (i + 1 < lines || random() % 2)
            text += '\n';
    }
    return text;
}

}  // namespace kordoc::pdftest

// SPDX-License-Identifier: Apache-2.0
// Helpers of the PDF production tests: documents from sim lines, runs with
// a pinned creation date, objects picked out of the produced bytes, and
// golden files.
#pragma once

#include "pdf/produce.h"
#include "sim/document.h"
#include "support/testsupport.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <random>
#include <span>
#include <string>
#include <string_view>

namespace kordoc::pdftest {

// A document from sim fact lines. With `regular`, renumbered and with its
// automatic pages generated, as every production run does first. A line
// that does not read fails the test that gave it.
sim::Document simDocument(std::initializer_list<std::string_view> lines, bool regular = true);
sim::Document simDocument(std::span<const std::string> lines, bool regular = true);

// A stream text of up to `mostLines - 1` lines, each one of `pieces` at
// random, the last line feed there or not.
std::string randomLines(std::mt19937 &random, std::span<const std::string_view> pieces, int mostLines);

// 2001-02-03 04:05:06 UTC.
constexpr std::time_t pinnedTime = 981173106;
pdf::ProduceOptions pinnedOptions(pdf::Profile profile = pdf::Profile::library());

// Produces into `path` and returns the file's bytes. The file must pass the
// PDF readers; a complaint fails the calling test.
std::string produceAt(const sim::Document &doc, const std::string &path,
                      const pdf::ProduceOptions &options = pinnedOptions());
// The same in a temporary folder of its own.
std::string produce(const sim::Document &doc, const pdf::ProduceOptions &options = pinnedOptions());
// Produces a PDF broken on purpose: the bytes, and how what the PDF
// readers said differs from the complaints expected (empty when it does
// not; test::unexpectedComplaints).
struct Produced {
    std::string bytes;
    std::string complaint;
};
Produced produceJudged(const sim::Document &doc, const std::vector<test::ExpectedComplaint> &expected,
                       const pdf::ProduceOptions &options = pinnedOptions());
// Lines, made regular, produced.
std::string producePdf(std::initializer_list<std::string_view> lines);

// Every CR LF as a bare LF: the text as the engine built it.
std::string lf(std::string_view bytes);

// Object N as written, from the line after "N 0 obj" up to and including
// its "endobj" line end; empty when the file holds no object N.
std::string rawObject(std::string_view pdf, std::uint32_t number);
// The same with line ends as the engine built them.
std::string object(std::string_view pdf, std::uint32_t number);
bool hasObject(std::string_view pdf, std::uint32_t number);

struct CrossReference {
    std::uint64_t startxref = 0;
    std::uint32_t size = 0;      // from the trailer
    std::uint32_t entries = 0;   // from the "0 N" line of the table
    std::map<std::uint32_t, std::uint64_t> inUse;  // number -> offset
    std::map<std::uint32_t, std::uint32_t> free;   // number -> next free
    std::string problem;         // what is malformed, empty when nothing
};
CrossReference crossReference(std::string_view pdf);

// Compares bytes with tests/golden/pdf/<name>; with KORDOC_REGENERATE_GOLDEN=1
// rewrites the golden file instead. Fails with the first differing line.
void expectGolden(std::string_view bytes, const std::string &name);

// Copies a fixture file of tests/fixtures to `to`.
void copyFixture(std::string_view fixture, const std::string &to);

std::size_t count(std::string_view text, std::string_view what);

struct Pixel {
    int r = -1, g = -1, b = -1;
};

// A page as pdftoppm draws it at 72 dpi: one pixel per point, rows from the
// top.
struct Rendering {
    int width = 0, height = 0;
    std::string rgb;  // three bytes a pixel
    Pixel at(int x, int y) const;
    // Pixels darker than mid grey in the box from x0, y0 (inclusive) to x1, y1 (exclusive).
    int darkPixels(int x0, int y0, int x1, int y1) const;
};
// Fails the calling test when pdftoppm does not draw the page.
Rendering renderPage(const std::string &pdf, int page = 1);

}  // namespace kordoc::pdftest

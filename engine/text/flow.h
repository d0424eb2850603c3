// SPDX-License-Identifier: Apache-2.0
// What the automatic pages make of a text with wrap or pagenumber
// statements: its pieces, cut at the author's page marks and wherever a
// flowing text fills its box, as if a page mark stood there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kordoc::text {

// What the wrap and pagenumber statements of a text are: found among its
// statement lines (those maybeStatement finds, starting at `lines`).
struct LayoutStatements {
    bool any = false;   // a wrap or pagenumber statement
    bool flow = false;  // a wrap statement with flow
    // The lines of wrap statements whose words are not known (they do
    // nothing).
    std::vector<std::string> unknown;
};
LayoutStatements layoutStatements(std::string_view text, std::span<const std::uint32_t> lines);

struct PageNumbers;
// Where flowing text is cut, a page number counts as wide as the most pages
// a PDF can have: a piece then fits whatever its page's number.
extern const PageNumbers widestNumbers;

// The pieces of a text without carriage returns set in a box, its page
// numbers measured as `numbers`: cut at the author's page marks and wherever
// a flowing text fills the box, as if a page mark stood there, each with its
// first "$p" numbered. A piece after a cut starts with the wrap mode and the
// text state (font, leading, spacing, colours) in force there; one after an
// author's mark with the wrap mode alone, as the mark starts a new text
// otherwise.
std::vector<std::string> flowText(std::string text, std::span<const double> rect,
                                  const PageNumbers &numbers = widestNumbers);

// Lines a piece loses past its box's bottom edge.
std::uint64_t linesPast(std::string_view piece, std::span<const double> rect, const PageNumbers &numbers);

}  // namespace kordoc::text

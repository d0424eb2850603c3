// SPDX-License-Identifier: Apache-2.0
// What the automatic pages make of a text with wrap or pagenumber
// statements: its pieces, cut at the author's page marks and wherever a
// flowing text fills its box, as if a page mark stood there, and what did
// not fit where the text is clipped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kordoc::text {

// Whether one of the text's statement lines (those maybeStatement finds,
// starting at `lines`) reads as a wrap or pagenumber statement.
bool holdsLayoutStatement(std::string_view text, std::span<const std::uint32_t> lines);

struct FlowedText {
    // The pieces in order, each with its first "$p" numbered. A piece after
    // a cut starts with the wrap mode and the text state (font, leading,
    // spacing, colours) in force there; one after an author's mark with the
    // wrap mode alone, as the mark starts a new text otherwise.
    std::vector<std::string> pieces;
    // The lines of wrap statements whose words are not known.
    std::vector<std::string> unknown;
    // Lines cut off past the box's bottom where the text is clipped
    // (measured with page numbers of seven digits).
    std::uint64_t linesPast = 0;
    bool pageNumbers = false;
};

struct PageNumbers;
// Where flowing text is cut, a page number counts as wide as the most pages
// a PDF can have: a piece then fits whatever its page's number.
extern const PageNumbers widestNumbers;

// The pieces of a text without carriage returns set in a box, its page
// numbers measured as `numbers`.
FlowedText flowText(std::string text, std::span<const double> rect, const PageNumbers &numbers = widestNumbers);

// Lines a piece loses past its box's bottom, its page numbers as wide as
// `numbers` (the page count, say).
std::uint64_t linesPast(std::string_view piece, std::span<const double> rect, const std::string &numbers);

}  // namespace kordoc::text

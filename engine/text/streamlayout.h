// SPDX-License-Identifier: Apache-2.0
// A text stream set in its snippet's box, line by line as the form shows
// it: statements and text lines, the wrap mode a wrap(...) statement sets
// from its line on (every text line a paragraph broken to the box's width,
// or one line of the PDF each with "off"), page numbers, and the height the
// lines take from the first baseline down, 12 points below the box's top,
// each line moving down by the leading in force. The same walk gives a
// form's content, where a flowing text is full (the automatic pages cut it
// there) and the lines a clipped text loses past the box's bottom edge.
#pragma once

#include "../sim/facts.h"
#include "paragraph.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kordoc::text {

// What a wrap statement sets: the alignment ("off": no breaking) and
// whether text past the box's bottom flows onto new pages.
struct WrapMode {
    enum class Kind : std::uint8_t { Off, Left, Center, Right, Justify };
    Kind kind = Kind::Off;
    bool flow = false;
    bool operator==(const WrapMode &) const = default;
};

// The mode of a wrap statement; nothing when a word is not one of the
// known ones (then the statement does nothing).
std::optional<WrapMode> wrapMode(const sim::WrapStmt &st);
// The statement line that sets the mode again.
std::string wrapLine(const WrapMode &mode);

// Whether a stream line is a wrap or pagenumber statement: the streams that
// hold one are set by this walk; every other stream as its lines stand.
bool isLayoutStatement(const sim::Statement &st);

// The operators of a pdf statement: the text of the file it names (a
// readable file, by a name shorter than a file name can be), or its own
// text, without carriage returns.
std::string operatorsOf(sim::PdfStmt &&st);

// The page number statements' texts: "%p" the page, "%n" the page count.
struct PageNumbers {
    std::string page = "1", count = "1";
};
std::string pageNumberText(std::string_view format, const PageNumbers &numbers);

struct LayoutOptions {
    PageNumbers numbers;
    // Stop at the first line of a flowing text that is past the bottom
    // edge, when a line came before it (one that cannot even hold its
    // first line is clipped instead).
    bool cutWhereFull = false;
    // Statement lines set before the text (what a continuation carries);
    // the result's places count in the text alone.
    std::string_view lead;
    // The form's content, its lines ending in LF: the usefont texts, which
    // stand before the text object, and the rest.
    std::string *fonts = nullptr, *body = nullptr;
};

struct LayoutResult {
    // Where a flowing text was cut: this piece is text[0, pieceEnd), plus
    // continuedMark when the cut is inside a paragraph; the rest is
    // `carried` followed by text[restFrom, end).
    bool cut = false;
    std::size_t pieceEnd = 0, restFrom = 0;
    bool insideParagraph = false;
    std::string carried;
    // Lines set past the bottom edge where a wrap statement clips them.
    std::uint64_t linesPast = 0;
    // The lines of wrap statements whose words are not known.
    std::vector<std::string> unknown;
    std::optional<WrapMode> modeAtEnd;
    bool pageNumbers = false;
};

// An empty inline passage ending a paragraph: it goes on elsewhere, so its
// last line is set as a full one.
inline constexpr std::string_view continuedMark = "pdf(\"\")";

// The text of a sim string from its escaped bytes (a stream left in the
// sim file).
std::string unescaped(std::string_view escaped);

// Sets a text without carriage returns in a box of four numbers.
LayoutResult layoutStream(std::string_view text, std::span<const double> rect, const LayoutOptions &options);

}  // namespace kordoc::text

// SPDX-License-Identifier: Apache-2.0
// A paragraph set in a box, in three small steps over runs of one style:
// measuring (the text line cut into words, blanks and inline passages, each
// with its width), breaking (greedily, at blanks, into lines no wider than
// the box) and placing (each line's operators for its alignment).
#pragma once

#include "textstate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kordoc::text {

enum class Align : std::uint8_t { Left, Center, Right, Justify };

// A piece of a text line: bytes shown in one style (a word, or the blanks
// between words), or the operators of an inline pdf("...") passage, which
// take no width.
struct Piece {
    enum class Kind : std::uint8_t { Word, Blanks, Operators };
    Kind kind = Kind::Word;
    // The style in force where it stands (after it, for a passage): an
    // index in the line's styles, which change only at passages.
    std::uint32_t style = 0;
    std::string_view text;  // the bytes shown, or the operators
    std::size_t offset = 0;  // where it starts in the line
    double width = 0;  // in points
};

struct PieceStyle {
    TextStyle text;
    double leading = 12;
};

// Measuring. The pieces of a line, its passages followed by `state` as they
// come: the whole line, or its part before `limit` (passages that start
// there are whole); nothing when a passage has no end, which makes the
// line show nothing.
enum class Measured : std::uint8_t { Nothing, Whole, Part };
Measured measure(std::string_view line, TextState &state, std::vector<Piece> &pieces,
                 std::vector<PieceStyle> &styles, std::size_t limit = std::string_view::npos);

// One line of a broken paragraph: pieces [begin, end) of the broken list.
struct Line {
    std::size_t begin = 0, end = 0;
    double width = 0;  // without the blanks it ends in
    double blanks = 0;  // the blank bytes shown, each weighed by its scale (for Tw)
    bool last = false;  // the paragraph's last
    double descent = 0;  // the deepest its glyphs reach below the baseline
};

// Breaking. Greedy: a line takes words while they fit `width`; the blanks
// where a line breaks are dropped (passages among them stay, at the end of
// the line before), and a word wider than the box is broken at the box's
// width (at least one byte a line). Blanks that start the paragraph are
// kept; blanks that end it are not shown. `out` gets the pieces as the lines
// hold them.
void breakLines(const std::vector<Piece> &pieces, const std::vector<PieceStyle> &styles, double width,
                std::vector<Piece> &out, std::vector<Line> &lines);

// Placing. Appends the operators of one line, set in a box `width` wide:
// "center" and "right" move the line by Td and back, "justify" stretches
// every line but a paragraph's last by word spacing (Tw), set back after
// the line. Each line ends in T*, so the leading in force moves to the
// next; the text is written as the line's own conversion would, escaped,
// with its passages between the strings.
void placeLine(const Line &line, const std::vector<Piece> &pieces, const std::vector<PieceStyle> &styles, Align align,
               double width, std::string &out);

}  // namespace kordoc::text

// SPDX-License-Identifier: Apache-2.0
#include "paragraph.h"

#include "../pdf/textconvert.h"

#include <algorithm>

namespace kordoc::text {

namespace {

// A line takes what fits within this much of its width: sums of widths in
// another order differ in their last bits.
constexpr double slack = 1e-6;

// One byte's advance in points: its glyph width times size/1000, plus character spacing, plus word
// spacing for a space, all times the scale. A glyph 500 wide at size 12 with no spacing and scale
// 1 gives 6.
double byteWidth(unsigned char c, const TextStyle &s)
{
    return (standardWidths[s.font - 1][c] * s.size / 1000 + s.charSpacing + (c == ' ' ? s.wordSpacing : 0)) * s.scale;
}

// Words and blanks, each measured as it is found: one pass over the bytes.
void addText(std::string_view text, std::size_t offset, const TextState &state, std::uint32_t styleIndex,
             std::vector<Piece> &pieces)
{
    // The run has one style, so its width table and size factor are fetched once. Each piece is a
    // maximal run of spaces or of non-spaces, with its offset shifted by `offset` into the whole
    // line.
    const TextStyle &style = state.style;
    const std::uint16_t *widths = standardWidths[style.font - 1];
    const double perUnit = style.size / 1000;
    std::size_t at = 0;
    while (at < text.size()) {
        const bool blank = text[at] == ' ';
        std::size_t end = at;
        // Glyph units are summed as integers and scaled once, so a word's width can differ in its
        // last bits from byteWidth's byte-by-byte sum; slack absorbs that.
        std::uint64_t units = 0;
        if (blank)
            while (end < text.size() && text[end] == ' ')
                ++end;
        else
            for (; end < text.size() && text[end] != ' '; ++end)
                units += widths[static_cast<unsigned char>(text[end])];
        const auto n = static_cast<double>(end - at);
        Piece p;
        p.kind = blank ? Piece::Kind::Blanks : Piece::Kind::Word;
        p.text = text.substr(at, end - at);
        p.offset = offset + at;
        p.style = styleIndex;
        // Each space carries both spacings; a word adds character spacing per byte but no word
        // spacing. Three spaces of glyph 278 at size 10, Tw 1 and scale 1 give (2.78 + 1) × 3 =
        // 11.34.
        p.width = blank ? (widths[' '] * perUnit + style.charSpacing + style.wordSpacing) * style.scale * n
                        : (static_cast<double>(units) * perUnit + style.charSpacing * n) * style.scale;
        pieces.push_back(p);
        at = end;
    }
}

}  // namespace

// `styles` starts with the state at the line's start. Each passage applies its operators to
// `state` and adds one entry, so text pieces take the latest index. On a passage with no end,
// `state` keeps the passages applied before it.
Measured measure(std::string_view line, TextState &state, std::vector<Piece> &pieces,
                 std::vector<PieceStyle> &styles, std::size_t limit)
{
    static constexpr std::string_view marker = "pdf(\"", passageEnd = "\")";
    pieces.clear();
    styles.assign(1, PieceStyle{state.style, state.leading});
    const std::size_t stop = std::min(limit, line.size());
    // Passages that start before the stop.
    const std::string_view searched = line.substr(0, std::min(line.size(), stop + marker.size() - 1));
    std::size_t from = 0;
    for (;;) {
        // `from` passes the stop only after a passage that ran over it; Part says bytes are left
        // unmeasured.
        if (from >= stop)
            return from < line.size() ? Measured::Part : Measured::Whole;
        const std::size_t at = searched.find(marker, from);
        if (at == std::string_view::npos || at >= stop) {
            addText(line.substr(from, stop - from), from, state, static_cast<std::uint32_t>(styles.size() - 1), pieces);
            return stop < line.size() ? Measured::Part : Measured::Whole;
        }
        const std::size_t inside = at + marker.size();
        // The end is sought in the whole line, so a passage that starts before the stop is read
        // whole.
        const std::size_t close = line.find(passageEnd, inside);
        if (close == std::string_view::npos) {
            pieces.clear();
            return Measured::Nothing;
        }
        addText(line.substr(from, at - from), from, state, static_cast<std::uint32_t>(styles.size() - 1), pieces);
        Piece p;
        p.kind = Piece::Kind::Operators;
        p.text = line.substr(inside, close - inside);
        p.offset = at;
        state.apply(p.text);
        styles.push_back({state.style, state.leading});
        p.style = static_cast<std::uint32_t>(styles.size() - 1);
        pieces.push_back(p);
        from = close + passageEnd.size();
    }
}

// Walks groups of non-blank pieces; the pieces from gapBegin to k form the gap before the next
// word. Lines grow in `line` and are closed by finish, which starts the next line at out's end.
void breakLines(const std::vector<Piece> &pieces, const std::vector<PieceStyle> &styles, double width,
                std::vector<Piece> &out, std::vector<Line> &lines)
{
    out.clear();
    lines.clear();
    Line line;
    bool hasWord = false;
    auto finish = [&](bool last) {
        line.end = out.size();
        line.last = last;
        lines.push_back(line);
        line = Line{};
        line.begin = out.size();
        hasWord = false;
    };
    auto put = [&](const Piece &p) {
        out.push_back(p);
        if (p.kind == Piece::Kind::Word)
            line.descent = std::max(line.descent, descent(styles[p.style].text.font, styles[p.style].text.size));
    };
    // A word wider than what is left of its line: as many bytes a line as
    // fit, at least one.
    auto breakWord = [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            Piece p = pieces[k];
            if (p.kind != Piece::Kind::Word) {
                put(p);
                continue;
            }
            while (!p.text.empty()) {
                std::size_t n = 0;
                double w = 0;
                while (n < p.text.size()) {
                    const double next = byteWidth(static_cast<unsigned char>(p.text[n]), styles[p.style].text);
                    // A byte that overflows is still taken when it is the first on a line without
                    // a word, so each line takes at least one. In a box 10 wide with bytes 4 wide,
                    // "abcde" gives "ab", "cd" and "e".
                    if (line.width + w + next > width + slack && (n > 0 || hasWord))
                        break;
                    w += next;
                    ++n;
                }
                // The rest does not fit behind what is already set, so the line is closed and the
                // rest is tried again on a fresh line.
                if (n == 0) {
                    finish(false);
                    continue;
                }
                Piece head = p;
                head.text = p.text.substr(0, n);
                head.width = w;
                put(head);
                line.width += w;
                hasWord = true;
                p.text.remove_prefix(n);
                p.offset += n;
                p.width -= w;
            }
        }
    };

    std::size_t gapBegin = 0;  // the pieces between the last word and the next
    bool started = false;      // a word has been set
    std::size_t k = 0;
    while (k < pieces.size()) {
        if (pieces[k].kind == Piece::Kind::Blanks) {
            ++k;
            continue;
        }
        // A group of pieces between blanks: a word when it shows a byte.
        std::size_t end = k;
        double groupWidth = 0;
        bool word = false;
        while (end < pieces.size() && pieces[end].kind != Piece::Kind::Blanks) {
            word = word || pieces[end].kind == Piece::Kind::Word;
            groupWidth += pieces[end].width;
            ++end;
        }
        // A group of passages alone is not a word. It stays in the gap and is put with the next
        // word's gap, or at the paragraph's end.
        if (!word) {
            k = end;
            continue;
        }
        // The gap before it: its blanks' width and weight.
        double gapWidth = 0, gapBlanks = 0;
        for (std::size_t g = gapBegin; g < k; ++g)
            if (pieces[g].kind == Piece::Kind::Blanks) {
                gapWidth += pieces[g].width;
                // Each blank byte is weighed by its scale, as PDF scales word spacing by the
                // horizontal scaling.
                gapBlanks += static_cast<double>(pieces[g].text.size()) * styles[pieces[g].style].text.scale;
            }
        // The first word always goes on the first line with the blanks before it, even if it
        // overflows. Later words go on only when the gap and the word fit.
        if (!started || line.width + gapWidth + groupWidth <= width + slack) {
            // The blanks that start the paragraph stay as they are.
            for (std::size_t g = gapBegin; g < k; ++g)
                put(pieces[g]);
            line.width += gapWidth;
            line.blanks += gapBlanks;
        } else {
            // At a break the gap's blanks are dropped, and its passages end the line before, so
            // their state holds from there.
            for (std::size_t g = gapBegin; g < k; ++g)
                if (pieces[g].kind == Piece::Kind::Operators)
                    put(pieces[g]);
            finish(false);
        }
        // A group that fits, or any group once the line holds a word, goes whole; otherwise it is
        // split by bytes.
        if (line.width + groupWidth <= width + slack || hasWord) {
            for (std::size_t g = k; g < end; ++g)
                put(pieces[g]);
            line.width += groupWidth;
            hasWord = true;
        } else {
            breakWord(k, end);
        }
        started = true;
        gapBegin = end;
        k = end;
    }
    // Blanks that end the paragraph are not shown; its passages are.
    for (std::size_t g = gapBegin; g < pieces.size(); ++g)
        if (pieces[g].kind == Piece::Kind::Operators)
            put(pieces[g]);
    finish(true);
}

void placeLine(const Line &line, const std::vector<Piece> &pieces, const std::vector<PieceStyle> &styles, Align align,
               double width, std::string &out)
{
    double dx = 0, stretch = 0;
    if (align == Align::Center)
        dx = std::max(0.0, (width - line.width) / 2);
    else if (align == Align::Right)
        dx = std::max(0.0, width - line.width);
    else if (align == Align::Justify && !line.last && line.blanks > 0 && line.width < width)
        stretch = (width - line.width) / line.blanks;
    // Word spacing in force where the line starts and where it ends.
    double spacingBefore = 0, spacingAfter = 0;
    // spacingBefore is the word spacing of the first shown piece. spacingAfter is that of the last
    // piece, which after a passage is the style the passage left.
    for (std::size_t k = line.begin; k < line.end; ++k)
        if (pieces[k].kind != Piece::Kind::Operators) {
            spacingBefore = styles[pieces[k].style].text.wordSpacing;
            break;
        }
    if (line.end > line.begin)
        spacingAfter = styles[pieces[line.end - 1].style].text.wordSpacing;
    if (stretch > 0) {
        appendPoints(out, spacingBefore + stretch);
        out += " Tw ";
    }
    // The Td by dx is undone by -dx after the text, so the line start that T* moves from is again
    // the box's left.
    if (dx > 0) {
        appendPoints(out, dx);
        out += " 0 Td ";
    }
    bool any = false;
    for (std::size_t k = line.begin; k < line.end;) {
        const Piece &p = pieces[k];
        if (any)
            out += ' ';
        any = true;
        if (p.kind == Piece::Kind::Operators) {
            out.append(p.text);
            ++k;
            continue;
        }
        // The words and blanks up to the next passage stand one after
        // another in the line: one string.
        std::size_t end = k + 1;
        while (end < line.end && pieces[end].kind != Piece::Kind::Operators)
            ++end;
        // Words and blanks between passages are adjacent views into one line, so one string spans
        // from the first piece's bytes to the end of the last.
        const char *from = p.text.data();
        const char *to = pieces[end - 1].text.data() + pieces[end - 1].text.size();
        out += '(';
        pdf::escapetext(out, std::string_view(from, static_cast<std::size_t>(to - from)));
        out += ")Tj";
        k = end;
    }
    if (!any)
        out += "()Tj";
    if (dx > 0) {
        out += ' ';
        appendPoints(out, -dx);
        out += " 0 Td";
    }
    if (stretch > 0) {
        out += ' ';
        appendPoints(out, spacingAfter);
        out += " Tw";
    }
    // T* moves down by the leading in force, which a passage in this line may have changed.
    out += " T*\n";
}

}  // namespace kordoc::text

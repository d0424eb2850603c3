// SPDX-License-Identifier: Apache-2.0
#include "formcontent.h"

#include "../sim/reader.h"
#include "../sim/scan.h"
#include "../sim/streamlook.h"
#include "../text/streamlayout.h"
#include "format.h"
#include "pdfwriter.h"
#include "textconvert.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kordoc::pdf {

void FormContent::open(std::span<const double> rect)
{
    // Made in a string of its own that keeps its room: a form is opened
    // for every text snippet.
    openText_.assign("BT\r\n12 TL\r\n /F9 10 Tf\r\n1 0 0 1 ");
    appendFixed2(openText_, rect[0] * 72);
    openText_ += ' ';
    appendFixed2(openText_, rect[3] * 72 - 12);
    openText_ += " Tm\r\n";
    body.append(openText_);
    joints_.reset();
}

bool OperatorJoints::after(std::size_t size, std::string_view operators)
{
    regularEnd_ = SIZE_MAX;
    // A "%" outside a string starts a comment that runs to the line's end.
    if (std::memchr(operators.data(), '%', operators.size())) {
        int depth = 0;  // of the parentheses of a string
        bool comment = false;
        for (std::size_t i = 0; i < operators.size(); ++i) {
            const char c = operators[i];
            if (comment) {
                comment = c != '\n' && c != '\r';
            } else if (depth > 0) {
                if (c == '\\')
                    ++i;  // the escaped character
                else if (c == '(')
                    ++depth;
                else if (c == ')')
                    --depth;
            } else if (c == '(') {
                depth = 1;
            } else if (c == '%') {
                comment = true;
            }
        }
        if (comment)
            return true;
    }
    if (regularCharacter(operators.back()))
        regularEnd_ = size;
    return false;
}

void FormContent::line(std::string_view text)
{
    std::string converted = "(";
    if (smoothenstring(converted, text)) {  // a passage without its end adds nothing
        converted += ")Tj T*\r\n";
        body.append(converted);
    }
}

void FormContent::statement(sim::Statement &&st)
{
    if (auto *u = std::get_if<sim::UseFontStmt>(&st)) {
        fill(fonts, "/F% % Tf\r\n", {u->font, u->size});
    } else if (auto *p = std::get_if<sim::PdfStmt>(&st)) {
        appendOperators(text::operatorsOf(std::move(*p)));
    }
}

void FormContent::appendOperators(std::string_view text)
{
    if (text.empty())
        return;
    if (joints_.before(body.size(), text))
        body.append("\r\n");
    appendEncodedText(text);
    if (joints_.after(body.size(), text))
        body.append("\r\n");
}

void FormContent::appendEncodedText(std::string_view text)
{
    std::string encoded;
    appendEncoded(encoded, text);
    body.append(encoded);
}

void FormContent::close()
{
    if (joints_.beforeEnd(body.size()))
        body.append("\r\n");
    body.append("ET\r\n");
}

namespace {
// A long line is copied a piece at a time, so that the room made ahead for
// it stays small.
constexpr std::ptrdiff_t pieceSize = 4096;

// The room made ahead for a piece of n bytes: every byte comes out as at
// most four (a quote before a digit, \042), and the copy stores up to 15
// bytes beyond what it keeps; the line's opening parenthesis and its ending
// ")Tj T*\r\n" take 9 more. Made once a piece, it lets the line be
// written through a pointer, without a check for each escape and end.
std::size_t pieceRoom(std::ptrdiff_t n) { return 4 * static_cast<std::size_t>(n) + 32; }

// copyUntilFirstOf for the bytes a line stops at: both parentheses, which
// differ only in their lowest bit and are found with one comparison of the
// bytes with that bit set, and a backslash; in text also a line feed and a
// double quote, while in escaped text every line end and quote is an
// escape, which starts with the backslash.
template <bool Escaped>
const char *copyUntilStop(const char *p, const char *end, char *&out)
{
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\'), lineFeed = _mm_set1_epi8('\n'), quote = _mm_set1_epi8('"');
    const __m128i lowBit = _mm_set1_epi8(1), parenthesis = _mm_set1_epi8(')');
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), x);
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(x, backslash), _mm_cmpeq_epi8(_mm_or_si128(x, lowBit), parenthesis));
        if constexpr (!Escaped)
            hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(x, lineFeed), _mm_cmpeq_epi8(x, quote)));
        if (const int mask = _mm_movemask_epi8(hit)) {
            const int k = __builtin_ctz(static_cast<unsigned>(mask));
            out += k;
            return p + k;
        }
        p += 16;
        out += 16;
    }
#endif
    if constexpr (Escaped)
        return sim::copyUntilFirstOf(p, end, out, '\\', '(', ')');
    else
        return sim::copyUntilFirstOf(p, end, out, '\n', '\\', '(', ')', '"');
}

// Where the line of escaped text from p ends: at its first escaped line
// feed, or end. Escapes are gone through pair by pair, so that the "n"
// after an escaped backslash is not taken for one.
const char *escapedLineEnd(const char *p, const char *end)
{
    for (;;) {
        p = sim::findFirstOf(p, end, '\\');
        if (end - p < 2)
            return end;  // a backslash last stands for itself
        if (p[1] == 'n')
            return p;
        p += sim::escapedChar(p[1]) ? 2 : 1;
    }
}

// Whether a line of escaped text may be a statement: most lines are let go
// at their first byte, here, inline; the others are told as the reader
// told them, so that they are the lines whose verdicts the annotation pass
// gave.
bool escapedMaybeStatement(const char *p, const char *end)
{
    switch (p < end ? *p : '\0') {
    case ' ': return sim::escapedStatementStart(p, end);
    case 't': case 'a': case 'l': case 'u': case 'p': case 'w': case 'i':
        // A name's first two letters are written as they are: most words
        // of a text are let go by them.
        return !sim::statementNameStartingWith(*p, end - p > 1 ? p[1] : '\0').empty() &&
               sim::escapedStatementStart(p, end);
    default: return false;
    }
}

template <std::size_t N>
char *put(char *out, const char (&text)[N])
{
    std::memcpy(out, text, N - 1);
    return out + (N - 1);
}
}  // namespace

// One scan finds the line's end, the characters to escape and its inline
// passages, and copies the text between them as it goes. In escaped text
// (a stream left in its sim file) the escapes are undone on the way, as
// the reader undoes them: \n ends the line, \\ and \" stand for a
// backslash and a quote, and a backslash before anything else stands for
// itself (such a stream holds no \r).
template <bool Escaped>
const char *FormContent::textLine(const char *p, const char *end)
{
    // The bytes a line feed, backslash or quote takes beyond the first.
    constexpr std::ptrdiff_t escape = Escaped ? 1 : 0;
    static constexpr std::string_view marker = "pdf(";  // and the quote that follows it
    static constexpr std::string_view passageEnd = Escaped ? "\\\")" : "\")";
    const std::size_t mark = body.size();
    const char *segment = p;  // where the text after the last passage starts
    const char *lineEnd = nullptr;  // known from the line's first passage on
    const char *stop = end - p > pieceSize ? p + pieceSize : end;
    // What is left of the room stays at least pieceRoom(stop - p) - 1:
    // a byte read gives at most four written (an escape met at a piece's
    // last byte reads one past it, and the room's slack takes that).
    char *out = body.room(pieceRoom(stop - p));
    *out++ = '(';
    for (;;) {
        if (p >= stop && stop != end) {
            // The line goes on in the next piece.
            stop = end - p > pieceSize ? p + pieceSize : end;
            body.setEnd(out);
            out = body.room(pieceRoom(stop - p));
        }
        const char *q = copyUntilStop<Escaped>(p, stop, out);
        if (q == stop && stop != end) {
            p = q;
            continue;
        }
        if (q == end) {
            body.setEnd(put(out, ")Tj T*\r\n"));
            return end;
        }
        char c = *q;
        if (Escaped && c == '\\') {
            // A \r, which only a sim changed since it was read can hold
            // here, is left as text.
            c = sim::escapedChar(q + 1 < end ? q[1] : '\0');
            if (!c || c == '\r') {
                out = put(out, "\\\\");  // the backslash itself
                p = q + 1;
                continue;
            }
        }
        switch (c) {
        case '\n': body.setEnd(put(out, ")Tj T*\r\n")); return q + 1 + escape;
        case '\\': out = put(out, "\\\\"); p = q + 1 + escape; continue;
        case '(': out = put(out, "\\("); p = q + 1; continue;
        case ')': out = put(out, "\\)"); p = q + 1; continue;
        default: break;
        }
        const char *after = q + 1 + escape;  // past the quote
        if (q - segment >= 4 && std::string_view(q - 4, 4) == marker) {
            // An inline passage: its operators go into the content
            // between two strings. The marker's "pdf(" went out as
            // "pdf\(" and is taken back.
            body.setEnd(out - 5);
            // The line's end is found once, at its first passage: looked
            // for again at every passage, a line of many passages would
            // take time growing with their square.
            if (!lineEnd) {
                if constexpr (Escaped) {
                    lineEnd = escapedLineEnd(after, end);
                } else {
                    lineEnd = static_cast<const char *>(std::memchr(after, '\n', static_cast<std::size_t>(end - after)));
                    if (!lineEnd)
                        lineEnd = end;
                }
            }
            // In escaped text no quote stands unescaped, so a backslash
            // before one always starts an escape: the passage's end is
            // found as its bytes stand.
            const std::string_view rest(after, static_cast<std::size_t>(lineEnd - after));
            const std::size_t close = rest.find(passageEnd);
            if (close == std::string_view::npos) {
                body.truncate(mark);  // a passage without its end: the line adds nothing
                return lineEnd == end ? end : lineEnd + 1 + escape;
            }
            body.append(")Tj ");
            if constexpr (Escaped) {
                lineText_.clear();
                sim::unescapeLine(rest.data(), rest.data() + close, lineText_);
                body.append(lineText_);
            } else {
                body.append(rest.substr(0, close));
            }
            body.append(" (");
            p = segment = rest.data() + close + passageEnd.size();
            stop = end - p > pieceSize ? p + pieceSize : end;
            out = body.room(pieceRoom(stop - p));
            continue;
        }
        // An octal escape takes up to three digits: before a digit 0 to 7
        // the short form would swallow it.
        out = after < end && *after >= '0' && *after <= '7' ? put(out, "\\042") : put(out, "\\42");
        p = after;
    }
}

bool FormContent::walkEscaped(std::string_view escaped, std::span<const double> rect,
                              std::span<const LineVerdict> verdicts)
{
    return walkLines<true>(escaped, rect, escapedMaybeStatement, verdicts);
}

// The whole stream; false when a line comes and the box does not hold
// four numbers (then nothing is kept).
bool FormContent::walk(std::string_view text, std::span<const double> rect)
{
    std::string cleaned;
    if (std::memchr(text.data(), '\r', text.size())) {
        cleaned.assign(text);
        std::erase(cleaned, '\r');
        text = cleaned;
    }
    // Only a line whose name is a statement's can be one; the test looks no
    // further than the name and the character after it.
    return walkLines<false>(text, rect, [](const char *p, const char *end) {
        return sim::maybeStatement(std::string_view(p, static_cast<std::size_t>(end - p)));
    });
}

bool FormContent::walk(std::string_view text, std::span<const double> rect,
                       std::span<const std::uint32_t> statementLines)
{
    const char *const begin = text.data();
    const std::uint32_t *next = statementLines.data();
    const std::uint32_t *const last = next + statementLines.size();
    return walkLines<false>(text, rect, [&](const char *p, const char *) {
        const auto at = static_cast<std::size_t>(p - begin);
        while (next != last && *next < at)
            ++next;
        return next != last && *next == at;
    });
}

template <bool Escaped, class IsStatement>
bool FormContent::walkLines(std::string_view text, std::span<const double> rect, IsStatement isStatement,
                            std::span<const LineVerdict> verdicts)
{
    const char *p = text.data();
    const char *end = p + text.size();
    if (p == end)
        return true;
    if (rect.size() != 4)
        return false;
    open(rect);
    while (p < end) {
        if (!isStatement(p, end)) {
            p = textLine<Escaped>(p, end);
            continue;
        }
        const char *stop;
        std::string_view line;
        LineVerdict verdict = LineVerdict::Read;
        if constexpr (Escaped) {
            stop = escapedLineEnd(p, end);
            if (!verdicts.empty()) {
                verdict = verdicts.front();
                verdicts = verdicts.subspan(1);
            }
            if (verdict == LineVerdict::Annotation) {
                p = stop == end ? end : stop + 2;
                continue;
            }
            lineText_.clear();
            sim::unescapeLine(p, stop, lineText_);
            line = lineText_;
        } else {
            stop = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!stop)
                stop = end;
            line = std::string_view(p, static_cast<std::size_t>(stop - p));
        }
        sim::Statement st;
        if (verdict == LineVerdict::Read && sim::TermReader(line).readStatement(st)) {
            statement(std::move(st));
        } else {
            this->line(line);
        }
        p = stop == end ? end : stop + (Escaped ? 2 : 1);
    }
    close();
    return true;
}

}  // namespace kordoc::pdf

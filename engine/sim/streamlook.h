// SPDX-License-Identifier: Apache-2.0
// What automatic pages and production need to know of a text stream, found
// in one look: how many pieces its page marks cut it into, where its first
// "$p" stands, whether it holds a carriage return, and where the lines start
// that may be statements. The streams of a large document are far bigger
// than the processor's caches, and every pass over them costs a trip
// through memory: the reader finds all this while it unescapes a stream
// from the sim (EscapedLook), and a stream read otherwise is looked at once
// (lookAtText).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kordoc::sim {

// A page mark: a line of its own, "<page>".
inline constexpr std::string_view pageMark = "\n<page>\n";

struct TextLook {
    std::uint32_t pieces = 1;
    std::size_t number = std::string_view::npos;  // where the first "$p" stands
    bool carriageReturns = false;
    // Where the lines start that may be statements (maybeStatement): line 0
    // and every line after a line feed, but the empty one after a last line
    // feed.
    std::vector<std::uint32_t> statementLines;
};

// One scan of a text. The statement lines are wanted only for texts
// shorter than 4 GiB.
void lookAtText(std::string_view text, TextLook &look);

// The statement lines of a stream left in its file: every line of the
// statement text it keeps (StreamInFile), by where it starts there.
void statementTextLines(std::string_view statementText, std::vector<std::uint32_t> &starts);

// Whether the escaped text of a sim string from p on starts like a
// statement, as maybeStatement tells of the text it stands for; end is
// where the text ends, its closing quote or beyond. The reader and the
// forms made from escaped text both tell statement lines so, and so alike.
bool escapedStatementStart(const char *p, const char *end);

// The same look, taken while a sim string is unescaped: the reader tells
// where the text it writes stands when it meets a line end (an escaped
// line feed), a carriage return (escaped) or a "$", and the written text
// that follows is read ahead from the escaped one. A sim line holds no
// raw line feed or carriage return, so these are all there are.
class EscapedLook {
public:
    explicit EscapedLook(TextLook &look);
    // A line starts at `at` of the text written; the escaped text from
    // there runs from p to end (its closing quote or beyond).
    // Most lines start with two characters that start neither a mark nor
    // a statement name, and are let go here, inline: this runs for every
    // line of every stream. The names and the mark are told from the words
    // of a text by their first two letters ("an" lets "annot" on, "al"
    // stops "alpha"); a name's letters are written as they
    // are, so an escape in their place stops the line too. Blanks may stand
    // before a name.
    void lineStart(std::size_t at, const char *p, const char *end)
    {
        const char c = p < end ? *p : '"';
        const char second = end - p > 1 ? p[1] : '"';
        bool maybe;
        switch (c) {
        case ' ': maybe = true; break;
        case '<': maybe = second == 'p'; break;  // <page>
        case 't': maybe = second == 'e'; break;  // textannotation
        case 'a': maybe = second == 'n'; break;  // annot
        case 'l': maybe = second == 'i'; break;  // link
        case 'u': maybe = second == 's'; break;  // usefont
        case 'p': maybe = second == 'd' || second == 'a'; break;  // pdf, pagenumber
        case 'w': maybe = second == 'r'; break;  // wrap
        case 'i': maybe = second == 'n'; break;  // include
        default: maybe = false; break;
        }
        if (maybe)
            lineStartMaybe(at, p, end);
    }
    void dollar(std::size_t at, const char *p, const char *end);
    void carriageReturn() { look_.carriageReturns = true; }

private:
    void lineStartMaybe(std::size_t at, const char *p, const char *end);

    TextLook &look_;
    std::size_t markFrom_ = 1;  // a "<" before this starts no mark
};

}  // namespace kordoc::sim

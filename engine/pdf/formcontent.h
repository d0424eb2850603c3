// SPDX-License-Identifier: Apache-2.0
// The content of a text snippet's Form XObject, built as it is written:
// the usefont texts first (the grouping order puts them before the text
// object), then every other element in reading order, each line feed
// already stored as CR LF, so its size is the stream's /Length.
#pragma once

#include "../sim/facts.h"
#include "../sim/bytebuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kordoc::pdf {

// What a line of a stream left in its sim file that may be a statement
// was found to be when the annotation pass read it, so that its form need
// not read it again: no statement (a text line), a statement that makes
// nothing in the form (a note, a movie or a link), or another one.
enum class LineVerdict : std::uint8_t { Text, Annotation, Read };

// The verdict on a line that reads as this statement.
inline LineVerdict verdictOf(const sim::Statement &st)
{
    return std::holds_alternative<sim::TextAnnotationStmt>(st) || std::holds_alternative<sim::AnnotStmt>(st) ||
                   std::holds_alternative<sim::LinkStmt>(st)
               ? LineVerdict::Annotation
               : LineVerdict::Read;
}

// Whether a byte is a regular character, which runs into a regular
// neighbour to make one token; white space and delimiters do not (NUL, the
// string's terminator, is white space).
inline bool regularCharacter(char c) { return !std::strchr(" \t\n\r\f()<>[]{}/%", c); }

// Keeps the operators of pdf statements apart from what follows them where
// they would otherwise run together: operators that end in a regular
// character and a next token that starts with one (Tf and ET making
// TfET), or operators that end in a comment, which would swallow the rest
// of the line. Content is told by its size, so that nothing needs doing
// for the text lines between statements.
class OperatorJoints {
public:
    void reset() { regularEnd_ = SIZE_MAX; }
    // Whether a line end must come before `operators` (not empty), added to
    // content `size` long.
    bool before(std::size_t size, std::string_view operators) const
    {
        return size == regularEnd_ && regularCharacter(operators.front());
    }
    // Once `operators` (not empty) are added and the content is `size`
    // long: whether a line end must follow at once (they end in a comment).
    bool after(std::size_t size, std::string_view operators);
    // Whether a line end must come before the ET that ends content `size` long.
    bool beforeEnd(std::size_t size) const { return size == regularEnd_; }

private:
    std::size_t regularEnd_ = SIZE_MAX;  // where operators ending in a regular character end
};

class FormContent {
public:
    std::string fonts;
    sim::ByteBuffer body;

    // Appends the content of a whole stream. Returns false, keeping
    // nothing of it, when the stream has a line and the box does not hold
    // four numbers.
    bool walk(std::string_view text, std::span<const double> rect);
    // The same for a text without carriage returns whose lines that may be
    // statements (maybeStatement) are known: the text is gone through once,
    // and no line is tested again.
    bool walk(std::string_view text, std::span<const double> rect, std::span<const std::uint32_t> statementLines);

    // The same for a stream left in its sim file, from its escaped text
    // there (sim::StreamInFile): unescaping goes with the one scan. Its
    // statement lines are read, but for those `verdicts` tells of, in
    // order.
    bool walkEscaped(std::string_view escaped, std::span<const double> rect,
                     std::span<const LineVerdict> verdicts = {});

private:
    template <bool Escaped, class IsStatement>
    bool walkLines(std::string_view text, std::span<const double> rect, IsStatement isStatement,
                   std::span<const LineVerdict> verdicts = {});
    void open(std::span<const double> rect);
    void line(std::string_view text);
    void statement(sim::Statement &&st);
    void close();
    // Text from a statement, its line feeds stored as CR LF.
    void appendEncodedText(std::string_view text);
    // The text line that starts at p, in text without CRs (or the escaped
    // text of one) that ends at end; returns where the next line starts.
    template <bool Escaped>
    const char *textLine(const char *p, const char *end);
    // The operators of a pdf statement, kept apart where they would run
    // together with what stands around them.
    void appendOperators(std::string_view text);
    std::string lineText_;  // a statement line, unescaped
    std::string openText_;
    OperatorJoints joints_;
};

}  // namespace kordoc::pdf

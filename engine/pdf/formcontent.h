// SPDX-License-Identifier: Apache-2.0
// The content of a text snippet's Form XObject, built as it is written:
// the usefont texts first (the grouping order puts them before the text
// object), then every other element in reading order, each line feed
// already stored as CR LF, so its size is the stream's /Length.
#pragma once

#include "../sim/facts.h"
#include "../sim/bytebuffer.h"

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
    return std::holds_alternative<sim::UseFontStmt>(st) || std::holds_alternative<sim::PdfStmt>(st)
               ? LineVerdict::Read
               : LineVerdict::Annotation;
}

// How the operators of a pdf statement end, for what follows them in the
// content: nothing to keep apart (they end in white space or a delimiter),
// a regular character that the next token's would run into (Tf and ET
// making TfET), or a comment that would swallow the rest of the line.
enum class Joint : std::uint8_t { Closed, Regular, Comment };

// The joint after `operators`; `before` when they are empty.
Joint jointAfter(std::string_view operators, Joint before);
// Whether a byte is a regular character, which runs into a regular
// neighbour to make one token; white space and delimiters do not (NUL, the
// string's terminator, is white space).
inline bool regularCharacter(char c) { return !std::strchr(" \t\n\r\f()<>[]{}/%", c); }
// Whether a line end must stand between operators that ended so and what
// follows, which starts with `next`.
inline bool separated(Joint joint, char next)
{
    return joint == Joint::Comment || (joint == Joint::Regular && regularCharacter(next));
}

class FormContent {
public:
    std::string fonts;
    sim::ByteBuffer body;

    // Appends the content of a whole stream. Returns false, keeping
    // nothing of it, when the stream has a line and the box does not hold
    // four numbers.
    bool walk(std::string_view text, const std::vector<double> &rect);
    // The same for a text without carriage returns whose lines that may be
    // statements (maybeStatement) are known: the text is gone through once,
    // and no line is tested again.
    bool walk(std::string_view text, const std::vector<double> &rect, std::span<const std::uint32_t> statementLines);

    // The same for a stream left in its sim file, from its escaped text
    // there (sim::StreamInFile): unescaping goes with the one scan. Its
    // statement lines are read, but for those `verdicts` tells of, in
    // order.
    bool walkEscaped(std::string_view escaped, const std::vector<double> &rect,
                     std::span<const LineVerdict> verdicts = {});

private:
    template <bool Escaped, class IsStatement>
    bool walkLines(std::string_view text, const std::vector<double> &rect, IsStatement isStatement,
                   std::span<const LineVerdict> verdicts = {});
    void open(const std::vector<double> &rect);
    void line(std::string_view text);
    void statement(sim::Statement &&st);
    void close();
    // Text from a statement, its line feeds stored as CR LF.
    void appendEncodedText(std::string_view text);
    // The text line that starts at p, in text without CRs (or the escaped
    // text of one) that ends at end; returns where the next line starts.
    template <bool Escaped>
    const char *textLine(const char *p, const char *end);
    // Text of a statement, with a line end first where its operators
    // would run into the last statement's.
    void appendOperators(std::string_view text);
    void beforeTextLine();
    std::string lineText_;  // a statement line, unescaped
    std::string openText_;
    Joint joint_ = Joint::Closed;  // how the content written last ends
};

}  // namespace kordoc::pdf

// SPDX-License-Identifier: Apache-2.0
// The content of a text snippet's Form XObject, built as it is written:
// the usefont texts first (the grouping order puts them before the text
// object), then every other element in reading order, each line feed
// already stored as CR LF, so its size is the stream's /Length.
#pragma once

#include "../sim/facts.h"
#include "../sim/bytebuffer.h"

#include <cstdint>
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
    std::string lineText_;  // a statement line, unescaped
    std::string openText_;
};

}  // namespace kordoc::pdf

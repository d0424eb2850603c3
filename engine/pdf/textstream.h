// SPDX-License-Identifier: Apache-2.0
// Reading a text stream into its elements: each line is a stream statement
// or text to show. walkstream is the plain line-by-line reading; production
// takes the faster paths that must give the same (walkstatements below for
// the statements alone, FormContent for the content in one scan per line),
// and the streamline fuzz target checks that they do.
#pragma once

#include "../sim/facts.h"
#include "../sim/reader.h"
#include "../sim/scan.h"
#include "format.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kordoc::pdf {

inline constexpr std::string_view textObjectOpen = "BT\n12 TL\n /F9 10 Tf\n";
inline constexpr std::string_view textObjectClose = "ET\n";

// The text matrix that opens a snippet's text: the left edge of the box,
// the first baseline 12 points below its top.
inline void appendTextMatrix(std::string &out, std::span<const double> rect)
{
    out += "1 0 0 1 ";
    appendFixed2(out, rect[0] * 72);
    out += ' ';
    appendFixed2(out, rect[3] * 72 - 12);
    out += " Tm\n";
}

// Consumer interface (duck-typed):
//   void open(std::span<const double> rect);   the text object opens
//   void line(std::string_view text);             a text line to show
//   void statement(sim::Statement &&s);           a stream statement
//   void close();                                 "ET"
// Returns false when a line comes and the box does not hold four numbers:
// the text object cannot be opened and the stream gives no elements.
template <class Consumer>
bool walkstream(std::string_view text, std::span<const double> rect, Consumer &consumer)
{
    bool opened = false;
    // Carriage returns go first, as when the stream is read as a text file:
    // a lone CR is no line.
    std::string cleaned;
    if (std::memchr(text.data(), '\r', text.size())) {
        cleaned.assign(text);
        std::erase(cleaned, '\r');
        text = cleaned;
    }
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t lf = text.find('\n', from);
        std::size_t stop = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(from, stop - from);
        from = lf == std::string_view::npos ? text.size() : lf + 1;
        if (!opened) {
            if (rect.size() != 4)
                return false;
            consumer.open(rect);
            opened = true;
        }
        sim::Statement st;
        if (sim::maybeStatement(line) && sim::TermReader(line).readStatement(st))
            consumer.statement(std::move(st));
        else
            consumer.line(line);
    }
    if (opened)
        consumer.close();
    return true;
}

// The statements of a stream alone, for a consumer that has no use for its
// text lines: statement(sim::Statement &&, std::size_t line), where line is
// where the statement's line starts in text, or SIZE_MAX when the text had
// carriage returns (the statement was read from a copy without them).
// Returns what walkstream returns.
// Lines are found by a scan for line feeds sixteen bytes at a time, and only
// a line that starts like a statement's name is read.
// The line of text that starts at `start`, read as a statement and handed
// on with `where` when it reads as one; whether it did.
// A consumer may also take the line's text, valid during the call:
// statement(sim::Statement &&, std::size_t line, std::string_view text).
template <class Consumer>
bool readStatementLine(std::string_view text, std::size_t start, std::size_t where, Consumer &consumer)
{
    const std::string_view rest = text.substr(start);
    const std::string_view line = rest.substr(0, rest.find('\n'));
    sim::Statement st;
    if (!sim::TermReader(line).readStatement(st))
        return false;
    if constexpr (requires { consumer.statement(std::move(st), where, line); })
        consumer.statement(std::move(st), where, line);
    else
        consumer.statement(std::move(st), where);
    return true;
}

template <class Consumer>
bool walkstatements(std::string_view text, std::span<const double> rect, Consumer &consumer)
{
    std::string cleaned;
    const bool copied = std::memchr(text.data(), '\r', text.size()) != nullptr;
    if (copied) {
        cleaned.assign(text);
        std::erase(cleaned, '\r');
        text = cleaned;
    }
    if (text.empty())
        return true;
    if (rect.size() != 4)
        return false;
    auto line = [&](std::size_t start) {
        if (sim::maybeStatement(text.substr(start)))
            readStatementLine(text, start, copied ? SIZE_MAX : start, consumer);
    };
    line(0);
    sim::forEachLineFeed(text.data(), text.data() + text.size() - 1,
                         [&](const char *lf) { line(static_cast<std::size_t>(lf - text.data()) + 1); });
    return true;
}

// What walkstatements gives for a text without carriage returns whose lines
// that may be statements are known to start at `lines` (sim::lookAtText
// found them): only those lines are read.
template <class Consumer>
bool statementsAtLines(std::string_view text, std::span<const double> rect, std::span<const std::uint32_t> lines,
                       Consumer &consumer)
{
    if (text.empty())
        return true;
    if (rect.size() != 4)
        return false;
    for (std::uint32_t start : lines)
        readStatementLine(text, start, start, consumer);
    return true;
}

}  // namespace kordoc::pdf

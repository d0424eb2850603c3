// SPDX-License-Identifier: Apache-2.0
#include "streamlook.h"

#include "reader.h"
#include "scan.h"

#include <cstring>

namespace kordoc::sim {

namespace {

void reset(TextLook &look)
{
    look.pieces = 1;
    look.number = std::string_view::npos;
    look.carriageReturns = false;
    look.statementLines.clear();
}

}  // namespace

// One scan: page marks and "$p" are rare and found by their first byte;
// line feeds are met every few dozen bytes, and each line's start is tested
// for a statement.
void lookAtText(std::string_view text, TextLook &look)
{
    reset(look);
    const char *data = text.data();
    const std::size_t size = text.size();
    const bool lines = size < UINT32_MAX;
    std::size_t markFrom = 1;  // a "<" before this starts no mark
    auto lineAt = [&](std::size_t start) {
        if (lines && start < size && maybeStatement(text.substr(start)))
            look.statementLines.push_back(static_cast<std::uint32_t>(start));
    };
    auto rare = [&](std::size_t at) {
        if (data[at] == '\r') {
            look.carriageReturns = true;
        } else if (data[at] == '$') {
            if (look.number == std::string_view::npos && at + 1 < size && data[at + 1] == 'p')
                look.number = at;
        } else if (at >= markFrom && data[at - 1] == '\n' && text.substr(at, pageMark.size() - 1) == pageMark.substr(1)) {
            ++look.pieces;
            // The search goes on after the mark, as the cutting does: a
            // mark that would share its first line feed with this one's
            // last is text.
            markFrom = at + pageMark.size();
        }
    };
    lineAt(0);
    forEachOf(
        data, data + size,
        [&](const char *p) {
            if (*p == '\n')
                lineAt(static_cast<std::size_t>(p - data) + 1);
            else
                rare(static_cast<std::size_t>(p - data));
        },
        '\n', '<', '$', '\r');
}

void statementTextLines(std::string_view statementText, std::vector<std::uint32_t> &starts)
{
    starts.clear();
    for (std::size_t at = 0; at < statementText.size();) {
        starts.push_back(static_cast<std::uint32_t>(at));
        const std::size_t lf = statementText.find('\n', at);
        at = lf == std::string_view::npos ? statementText.size() : lf + 1;
    }
}

EscapedLook::EscapedLook(TextLook &look) : look_(look)
{
    reset(look_);
}

namespace {

bool startsWith(const char *p, const char *end, std::string_view what)
{
    return static_cast<std::size_t>(end - p) >= what.size() && std::memcmp(p, what.data(), what.size()) == 0;
}

}  // namespace

// Blanks and the letters of a name are written as they are, and after the
// name comes a delimiter, the closing quote or the end of the text (its
// end); an escape writes no delimiter.
bool escapedStatementStart(const char *p, const char *end)
{
    while (p < end && *p == ' ')
        ++p;
    if (p == end)
        return false;
    // The second letter lets most words of a text go before the whole name
    // is compared.
    const std::string_view name = statementNameStartingWith(*p, end - p > 1 ? p[1] : '\0');
    if (name.empty() || !startsWith(p, end, name))
        return false;
    p += name.size();
    return p == end || *p == '(' || *p == ')' || *p == ',' || *p == ']' || *p == '"';
}

void EscapedLook::lineStartMaybe(std::size_t at, const char *p, const char *end)
{
    // A mark is "<page>" and an escaped line feed; its "<" stands at the
    // start of a line that is not the first.
    if (at > 0 && at >= markFrom_ && startsWith(p, end, "<page>\\n")) {
        ++look_.pieces;
        markFrom_ = at + pageMark.size();
    }
    if (at < UINT32_MAX && escapedStatementStart(p, end))
        look_.statementLines.push_back(static_cast<std::uint32_t>(at));
}

void EscapedLook::dollar(std::size_t at, const char *p, const char *end)
{
    if (look_.number == std::string_view::npos && p + 1 < end && p[1] == 'p')
        look_.number = at;
}

}  // namespace kordoc::sim

// SPDX-License-Identifier: Apache-2.0
#include "flow.h"

#include "../sim/autopages.h"
#include "../sim/reader.h"
#include "../sim/streamlook.h"
#include "streamlayout.h"

namespace kordoc::text {

// Each offset in `lines` starts a line; only its text up to the next LF is parsed, and a line that
// fails to read or is neither wrap nor pagenumber changes nothing.
LayoutStatements layoutStatements(std::string_view text, std::span<const std::uint32_t> lines)
{
    LayoutStatements found;
    for (std::uint32_t start : lines) {
        // Most statement lines are told by their first two letters.
        std::size_t name = start;
        while (name < text.size() && text[name] == ' ')
            ++name;
        // Lines whose first pair of letters after the spaces is not wr or pa are skipped without
        // being parsed.
        if (text.size() - name < 2 || !((text[name] == 'w' && text[name + 1] == 'r') ||
                                        (text[name] == 'p' && text[name + 1] == 'a')))
            continue;
        std::string_view line = text.substr(start);
        line = line.substr(0, line.find('\n'));
        sim::Statement st;
        if (!sim::TermReader(line).readStatement(st) || !isLayoutStatement(st))
            continue;
        found.any = true;
        if (const auto *w = std::get_if<sim::WrapStmt>(&st)) {
            const auto mode = wrapMode(*w);
            // An unknown wrap statement is kept as its raw line and leaves `flow` as it was.
            if (!mode)
                found.unknown.emplace_back(line);
            found.flow = found.flow || (mode && mode->flow);
        }
    }
    return found;
}

const PageNumbers widestNumbers{"9999999", "9999999"};

namespace {

// Puts the number over the two bytes of "$p" and reports its digit count, so the caller can
// restore "$p": number 12 gives length 2.
void numberFirst(std::string &text, std::size_t at, std::uint32_t number, std::size_t &length)
{
    const std::string digits = std::to_string(number);
    text.replace(at, 2, digits);
    length = digits.size();
}

}  // namespace

std::vector<std::string> flowText(std::string text, std::span<const double> rect, const PageNumbers &numbers)
{
    std::vector<std::string> out;
    LayoutOptions options;
    options.numbers = numbers;
    options.cutWhereFull = true;
    std::optional<WrapMode> mode;
    std::size_t markFrom = 0;
    for (;;) {
        // The next piece the author's marks make, with the wrap mode in
        // force where the mark stood.
        const std::size_t mark = sim::findPageMark(text, markFrom);
        // After an author's mark, only the wrap mode left by the last piece carries over, as a
        // wrap(...) line. The first part starts with none.
        std::string carried = mode ? wrapLine(*mode) + '\n' : std::string();
        std::string buffer = text.substr(markFrom, mark == std::string::npos ? std::string::npos : mark - markFrom);
        std::size_t from = 0;
        std::size_t dollar = buffer.find("$p");
        for (;;) {
            // Numbered before it is set, as the number is what shows.
            std::size_t digits = 0;
            if (dollar != std::string::npos)
                numberFirst(buffer, dollar, static_cast<std::uint32_t>(out.size() + 1), digits);
            options.lead = carried;
            const LayoutResult r = layoutStream(std::string_view(buffer).substr(from), rect, options);
            if (!r.cut) {
                out.push_back(carried + buffer.substr(from));
                mode = r.modeAtEnd;
                break;
            }
            std::string piece = carried;
            // pieceEnd and restFrom count from `from`, as the layout saw only the buffer's tail.
            piece.append(buffer, from, r.pieceEnd);
            if (r.insideParagraph)
                piece += continuedMark;
            out.push_back(std::move(piece));
            // If the cut left the numbered "$p" in the rest, its digits revert so the next pass
            // numbers it anew, say 2 instead of 1; otherwise the next "$p" from `from` on is
            // sought.
            from += r.restFrom;
            // A number the cut left to the rest is the next piece's.
            if (dollar != std::string::npos && from <= dollar)
                buffer.replace(dollar, digits, "$p");
            else if (dollar != std::string::npos)
                dollar = buffer.find("$p", from);
            carried = r.carried;
        }
        if (mark == std::string::npos)
            break;
        markFrom = mark + sim::pageMark.size();
    }
    return out;
}

// One layout with only the page numbers set; its count of lines past the bottom edge is the
// answer.
std::uint64_t linesPast(std::string_view piece, std::span<const double> rect, const PageNumbers &numbers)
{
    LayoutOptions options;
    options.numbers = numbers;
    return layoutStream(piece, rect, options).linesPast;
}

}  // namespace kordoc::text

// SPDX-License-Identifier: Apache-2.0
#include "includes.h"

#include "fileaccess.h"
#include "reader.h"

namespace kordoc::sim {

namespace {

// The include statement of the line that starts at `start`, if it is one;
// `stop` is where its line ends (its line feed, or the text's end).
std::optional<IncludeStmt> includeAt(std::string_view text, std::size_t start, std::size_t &stop)
{
    std::size_t name = start;
    while (name < text.size() && text[name] == ' ')
        ++name;
    // Most statement lines are told by their first two letters.
    if (text.size() - name < 2 || text[name] != 'i' || text[name + 1] != 'n')
        return std::nullopt;
    stop = text.find('\n', start);
    if (stop == std::string_view::npos)
        stop = text.size();
    Statement st;
    if (!TermReader(text.substr(start, stop - start)).readStatement(st))
        return std::nullopt;
    if (auto *include = std::get_if<IncludeStmt>(&st))
        return std::move(*include);
    return std::nullopt;
}

}  // namespace

bool hasInclude(std::string_view text, std::span<const std::uint32_t> lines)
{
    std::size_t stop = 0;
    for (std::uint32_t start : lines)
        if (start < text.size() && includeAt(text, start, stop))
            return true;
    return false;
}

std::optional<std::string> expandIncludes(std::string_view text, std::span<const std::uint32_t> lines,
                                          std::vector<MissingInclude> *missing)
{
    std::optional<std::string> out;
    std::size_t copied = 0;
    for (std::uint32_t start : lines) {
        std::size_t stop = 0;
        if (start < copied || start >= text.size())
            continue;
        std::optional<IncludeStmt> include = includeAt(text, start, stop);
        if (!include)
            continue;
        if (!out) {
            out.emplace();
            out->reserve(text.size());
        }
        out->append(text.substr(copied, start - copied));
        std::string lines;
        bool read = false;
        if (include->file.size() < maxFileNameLength)
            if (auto file = findFile(include->file))
                read = readWholeFile(*file, lines) == ReadStatus::Ok;
        if (!read) {
            if (missing) {
                std::string_view line = text.substr(start, stop - start);
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                missing->push_back({include->file, std::string(line)});
            }
            lines = std::move(include->file);
        }
        out->append(lines);
        // The file's lines end where the include line ended: its own line
        // feed ends their last one, and an empty file leaves no line.
        if (stop < text.size()) {
            if (!lines.empty() && lines.back() != '\n')
                *out += '\n';
            copied = stop + 1;
        } else {
            copied = text.size();
        }
    }
    if (!out)
        return std::nullopt;
    out->append(text.substr(copied));
    dropCarriageReturns(*out);
    return out;
}

}  // namespace kordoc::sim

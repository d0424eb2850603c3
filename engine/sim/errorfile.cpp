// SPDX-License-Identifier: Apache-2.0
#include "errorfile.h"

#include "linereader.h"

#include <charconv>

namespace kordoc::sim {

namespace {

// Strips only spaces and tabs, from both ends. It is used on the whole line and on each field, so
// a field such as " 1407 " compares as "1407".
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<ErrorEntry> lookupError(const DataFiles &files, int code)
{
    const std::optional<std::string> path = files.find(errorFileName);
    LineReader in;
    // Without the error file, or when it cannot be opened, the result is empty and errorText
    // prints its fallback text.
    if (!path || !in.open(*path))
        return std::nullopt;
    std::string line;
    while (in.next(line)) {
        std::string_view l = trim(line);
        if (l.empty() || l.front() == '#')
            continue;
        std::size_t bar1 = l.find('|');
        if (bar1 == std::string_view::npos)
            continue;
        std::string_view number = trim(l.substr(0, bar1));
        int value = 0;
        // The whole number field must parse. In the line "1407 | msg | more", the field "1407"
        // matches code 1407, while "14x", "+1407" or an empty field fails and the line is skipped.
        auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (ec != std::errc() || ptr != number.data() + number.size() || value != code)
            continue;
        std::string_view rest = l.substr(bar1 + 1);
        // With no second bar, substr(0, npos) takes the whole rest as the message and extra stays
        // empty.
        std::size_t bar2 = rest.find('|');
        ErrorEntry e;
        e.message = trim(rest.substr(0, bar2));
        if (bar2 != std::string_view::npos)
            e.extra = trim(rest.substr(bar2 + 1));
        // Returning at the first match leaves later lines with the same code unread.
        return e;
    }
    return std::nullopt;
}

std::string errorText(const DataFiles &files, int code)
{
    std::string number = std::to_string(code);
    if (auto e = lookupError(files, code))
        return "Error " + number + "\n" + e->message + "\n" + e->extra + "\n";
    return "Error " + number + "\n(Refer VELMOR.ERR for explanation)\n";
}

}  // namespace kordoc::sim

// SPDX-License-Identifier: Apache-2.0
// include("file") lines: a snippet's text takes the lines of a text file
// where such a line stands, so the file stays the text's one copy and every
// change made to it reaches the snippet. The lines are put in once, when
// the automatic pages look at the snippet's text (and when a host measures
// it), so everything after that sees one text: page marks, flowing, page
// numbers, statements and links of the file work as if they had been
// written in the snippet.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kordoc::sim {

// Whether one of the lines that start at `lines` (those that may be
// statements, as lookAtText finds them) is an include statement.
bool hasInclude(std::string_view text, std::span<const std::uint32_t> lines);

// The text with every include line among `lines` replaced by the lines of
// the file it names, carriage returns dropped; nothing when no line is an
// include statement. A file that cannot be read gives its name as a line
// of text, as a stream naming a missing file shows its name. The file's
// lines are taken as they are: an include line among them is not followed
// (and does nothing), so no file can include itself for ever.
//
// `missing`, when given, gets a file that could not be read: its name and
// the include line that names it, for the console.
struct MissingInclude {
    std::string name;
    std::string line;
};
std::optional<std::string> expandIncludes(std::string_view text, std::span<const std::uint32_t> lines,
                                          std::vector<MissingInclude> *missing = nullptr);

}  // namespace kordoc::sim

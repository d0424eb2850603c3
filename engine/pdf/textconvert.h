// SPDX-License-Identifier: Apache-2.0
// Text for PDF strings: escaping, and the line conversion that lets inline
// pdf("...") passages through as operators.
#pragma once

#include <string>
#include <string_view>

namespace kordoc::pdf {

// Backslash doubled, "(" and ")" escaped, '"' as \42 (\042 before a digit 0
// to 7, which the short form would take into the escape); everything else
// as it is.
void escapetext(std::string &out, std::string_view text);
std::string escapetext(std::string_view text);

// The line escaped, with each pdf("...") passage closing the string being
// shown, putting its operators in the content and opening a new string:
// Total pdf("1 0 0 rg")(net) gives Total )Tj 1 0 0 rg (\(net\). Fails (and
// appends nothing) when a passage has no end. Iterative: a line with any
// number of passages uses constant stack.
bool smoothenstring(std::string &out, std::string_view line);

// The same for a string that is no page content (an information entry, a
// bookmark's title, a link's address): there the operators of a passage
// would stand in the middle of a dictionary, so each passage is left out
// and the rest escaped as text. Total pdf("1 0 0 rg")(net) gives
// Total \(net\). Fails as smoothenstring fails.
bool plainstring(std::string &out, std::string_view line);

}  // namespace kordoc::pdf

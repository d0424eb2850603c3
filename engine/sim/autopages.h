// SPDX-License-Identifier: Apache-2.0
// Automatic pages. Renumbering gives the snippets the numbers 1 to N,
// pictures first; generation cuts text streams at "<page>" lines into
// snippets of their own and adds a page for every piece after the first.
#pragma once

#include "document.h"

#include <cstdint>
#include <string_view>

namespace kordoc {
class RunReport;
}

namespace kordoc::sim {

// Runs before every save and every production. Page lists follow the new
// numbers; a number that no snippet has leaves the list, the page stays.
void renumber(Document &doc);

// Where the next page mark from `from` on starts (its first line feed), or
// npos; a mark at the very start of a text is text.
std::size_t findPageMark(std::string_view text, std::size_t from);

// The most indirect objects a PDF may hold: readers refuse a file with more.
inline constexpr std::uint64_t pdfObjectLimit = 8388607;

// Runs on a renumbered document, before production only. With a report,
// says a "Reading ..." line for every text snippet, and after it, as
// warnings, its wrap statements whose words are not known, which do
// nothing. Throws EngineError 2108, with the document left as it was, when
// the pages it would make could not fit in a PDF (every page takes two
// objects); it makes none of them then, so a runaway document costs no
// memory. With `parallel`, the streams are looked at on two threads; the
// result is the same.
void generatepages(Document &doc, RunReport *report = nullptr, bool parallel = false);

}  // namespace kordoc::sim

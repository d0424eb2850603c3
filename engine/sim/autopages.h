// Automatic pages. Renumbering gives the snippets the numbers 1 to N,
// pictures first; generation cuts text streams at "<page>" lines into
// snippets of their own and adds a page for every piece after the first.
#pragma once

#include "document.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kordoc {
class Console;
}

namespace kordoc::sim {

// Runs before every save and every production. Page lists follow the new
// numbers; a number that no snippet has leaves the list, the page stays.
void renumber(Document &doc);

// The most indirect objects a PDF may hold: readers refuse a file with more.
inline constexpr std::uint64_t pdfObjectLimit = 8388607;

// What one scan of a text finds: how many pieces its page marks cut it
// into, where its first "$p" stands (npos: nowhere), whether it holds a
// carriage return, and, when asked, where the lines start that may be
// statements (maybeStatement: line 0 and every line after a line feed, but
// the empty one after a last line feed).
struct TextLook {
    std::uint32_t pieces = 1;
    std::size_t number = std::string_view::npos;
    bool carriageReturns = false;
    bool linesFound = false;
    std::vector<std::uint32_t> statementLines;
};
void lookAtText(std::string_view text, bool statementLines, TextLook &look);

// Runs on a renumbered document, before production only. With a console,
// prints a "Reading ..." line for every text snippet. Throws EngineError
// 2108, with the document left as it was, when the pages it would make
// could not fit in a PDF (every page takes two objects); it makes none of
// them then, so a runaway document costs no memory. With `parallel`, the
// streams are looked at on two threads; the result is the same.
void generatepages(Document &doc, Console *console = nullptr, bool parallel = false);

}  // namespace kordoc::sim

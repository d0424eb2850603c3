// SPDX-License-Identifier: Apache-2.0
// Reading a sim file the generator's way: every line that reads as a fact
// is added to the document, in file order; a line that does not is handed
// back and skipped. Lines are read as LineReader reads them (every carriage
// return dropped, a last line without a line feed counts, nothing beyond
// the size the file had when it was opened).
//
// The file is read in pieces: each holds the lines that start in a stretch
// of the file. With `parallel`, a helper thread reads and parses some pieces
// while this thread reads and parses others; the pieces' facts join the
// document in file order, on this thread, so the document is the same
// either way. Only a few pieces exist at a time.
#pragma once

#include "document.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kordoc::sim {

struct BadLine {
    int code = 0;               // the reader's error code
    std::size_t position = 0;   // where in the line reading stopped
    std::string_view line;      // valid during the call it is handed to
};

enum class FactFileStatus {
    Read,
    Unopened,  // no regular file of that name, or it cannot be opened
    Failed,    // a read error; the facts of the lines before it are kept
};

// Calls `bad` for each line that does not read as a fact and is not empty
// or made of blanks and tabs only, in file order, on this thread.
//
// With `leaveStreamsInFile`, long plain text streams (TermReader::
// leaveStreamsInFile) stay in the file, which the document keeps open
// (Document::setStreamFile): a document made only to be produced then
// holds little more than its facts' numbers, and its text is read once
// more, from the page cache, as each form is written, instead of being
// copied into memory the size of the file.
FactFileStatus readFactFile(const std::string &path, Document &doc,
                            const std::function<void(const BadLine &)> &bad, bool parallel,
                            bool leaveStreamsInFile = false);

}  // namespace kordoc::sim

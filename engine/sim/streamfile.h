// SPDX-License-Identifier: Apache-2.0
// The sim file whose long streams a document left where they stand
// (StreamInFile), read again when their forms are written.
#pragma once

#include "facts.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kordoc::sim {

class StreamFile {
public:
    // Takes over the open descriptor: the file stays open for as long as
    // the document lives, so that one renamed or removed meanwhile is still
    // the one read.
    StreamFile(int fd, std::string path);
    ~StreamFile();
    StreamFile(const StreamFile &) = delete;
    StreamFile &operator=(const StreamFile &) = delete;

    // The stream's escaped text as the file holds it now, valid until the
    // next call on this thread; a file that cannot be read there, or holds
    // no closing quote where the stream ended, throws EngineError
    // (FileChanged): a PDF made of what it holds now would be neither the
    // old file's nor the new one's.
    std::string_view escaped(const StreamInFile &where) const;

private:
    [[noreturn]] void changed(const char *what = " changed while the PDF was made") const;

    int fd_;
    std::uint64_t id_;  // tells this file's bytes from another's in a thread's buffer
    std::string path_;
};

}  // namespace kordoc::sim

// SPDX-License-Identifier: Apache-2.0
// The sim file whose long streams a document left where they stand
// (StreamInFile), read again when their forms are written.
#pragma once

#include "facts.h"

#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace kordoc::sim {

// What tells one version of a file from another without reading it: a
// file rewritten in place keeps its inode and, written whole again, often
// its size, but not its modification time (to the nanosecond where the file
// system keeps them).
struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool operator==(const FileStamp &) const = default;
    static FileStamp of(const struct stat &st);
};

class StreamFile {
public:
    // Takes over the open descriptor: the file stays open for as long as
    // the document lives, so that one renamed or removed meanwhile is still
    // the one read. `read`: the file as it was when reading it began.
    StreamFile(int fd, std::string path, const FileStamp &read);
    ~StreamFile();
    StreamFile(const StreamFile &) = delete;
    StreamFile &operator=(const StreamFile &) = delete;

    // The stream's escaped text as the file holds it now, valid until the
    // next call on this thread; a file that cannot be read there, or holds
    // no closing quote where the stream ended, throws EngineError
    // (FileChanged): a PDF made of what it holds now would be neither the
    // old file's nor the new one's.
    std::string_view escaped(const StreamInFile &where) const;

    // Throws EngineError (FileChanged) unless the file is still the one
    // reading began with. Called once the streams have been read again, it
    // stops a run whose PDF would mix lines of two versions of the file,
    // the one the facts were read from and the one the streams were.
    void checkUnchanged() const;

private:
    [[noreturn]] void changed(const char *what = " changed while the PDF was made") const;

    int fd_;
    FileStamp read_;
    std::uint64_t id_;  // tells this file's bytes from another's in a thread's buffer
    std::string path_;
};

}  // namespace kordoc::sim

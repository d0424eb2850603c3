// SPDX-License-Identifier: Apache-2.0
// File access shared by the reader, automatic pages and production. Only
// regular files (or links to them) count as files, so a name that resolves
// to a directory, a FIFO or a device never blocks or reads without end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kordoc::sim {

// Streams, pdf texts, pictures, sounds and movies name files only when the
// text is shorter than 255 characters. Names holding control characters are
// never file names: a text line of a stream cannot name a file.
constexpr std::size_t maxFileNameLength = 255;

// The file a name stands for: the name itself when it is a regular file;
// with "*" or "?" in its last component, the first matching regular file in
// name order. Nothing when no regular file matches.
std::optional<std::string> findFile(std::string_view name);
bool fileExists(std::string_view name);

enum class ReadStatus { Ok, Missing, Unreadable };

// A regular file opened for reading. Its size is the one it had when it was
// opened: a file that grows while it is read, or a kernel file that reports
// no size but reads on for terabytes (/proc/self/pagemap), cannot make a
// read go on without end. Such kernel files have size 0.
class ReadableFile {
public:
    ReadableFile() = default;
    ~ReadableFile();
    ReadableFile(const ReadableFile &) = delete;
    ReadableFile &operator=(const ReadableFile &) = delete;

    ReadStatus open(const std::string &path);
    std::uint64_t size() const { return size_; }
    // The next bytes, at most `capacity`; 0 at the size's end, -1 on a read error.
    long long read(char *buffer, std::size_t capacity);
    // Exactly `length` bytes at `offset`, all within the size.
    bool readAt(std::uint64_t offset, char *buffer, std::size_t length) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0, position_ = 0;
};

// Reads a regular file whole. Missing: no such regular file; Unreadable: it
// exists but cannot be opened or read.
ReadStatus readWholeFile(const std::string &path, std::string &out);

// Size of a regular file, or -1.
long long regularFileSize(const std::string &path);

// Every carriage return removed, as text files are read.
void dropCarriageReturns(std::string &text);

std::string toLower(std::string_view text);

// The folder of the running program's executable, with a trailing '/'.
std::string executableFolder();

}  // namespace kordoc::sim

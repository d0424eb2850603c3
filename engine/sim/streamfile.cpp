// SPDX-License-Identifier: Apache-2.0
#include "streamfile.h"

#include "bytebuffer.h"
#include "errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kordoc::sim {

StreamFile::~StreamFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void StreamFile::changed(const char *what) const
{
    throw EngineError(errc::FileChanged, path_ + what);
}

namespace {

// The stretch of a file last read by this thread. Forms are written in
// the order their streams stand in the file, a batch on one thread and the
// next on the other: reading a stretch at a time makes one system call of
// many streams, where one each cost more than the copying; and a stretch
// much larger would be read mostly for the other thread.
constexpr std::size_t stretchSize = 64 << 10;

struct Stretch {
    std::uint64_t file = 0;  // StreamFile::id_ of the file it is of; 0: none
    std::uint64_t start = 0;
    ByteBuffer bytes;
};

std::atomic<std::uint64_t> lastId{0};

}  // namespace

StreamFile::StreamFile(int fd, std::string path, const FileStamp &read)
    : fd_(fd), read_(read), id_(++lastId), path_(std::move(path))
{
}

FileStamp FileStamp::of(const struct stat &st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

void StreamFile::checkUnchanged() const
{
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        changed(" could not be read again while the PDF was made");
    if (FileStamp::of(st) != read_)
        changed();
}

std::string_view StreamFile::escaped(const StreamInFile &where) const
{
    // The escaped text and the closing quote after it.
    static thread_local Stretch stretch;
    const std::size_t n = where.escapedSize + 1;
    if (stretch.file != id_ || where.offset < stretch.start ||
        where.offset + n > stretch.start + stretch.bytes.size()) {
        stretch.file = 0;
        stretch.start = where.offset;
        stretch.bytes.clear();
        const std::size_t want = std::max(n, stretchSize);
        char *const bytes = stretch.bytes.room(want);
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd_, bytes + got, want - got, static_cast<off_t>(where.offset + got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                changed(" could not be read again while the PDF was made");
            if (r == 0)
                changed();
            got += static_cast<std::size_t>(r);
        }
        stretch.bytes.setEnd(bytes + got);
        stretch.file = id_;
    }
    const char *const bytes = stretch.bytes.data() + (where.offset - stretch.start);
    if (bytes[n - 1] != '"')
        changed();
    return {bytes, n - 1};
}

}  // namespace kordoc::sim

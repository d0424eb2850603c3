// SPDX-License-Identifier: Apache-2.0
#include "fileaccess.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kordoc::sim {

namespace {

bool hasControl(std::string_view name)
{
    // The cast keeps bytes of 128 and above, such as UTF-8, from counting as control characters.
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

bool isRegular(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "*" any run of characters, "?" exactly one.
bool wildcardMatch(std::string_view pattern, std::string_view name)
{
    // `star` is the pattern index of the last '*' seen, and `mark` is the name index from which
    // that star's run began. On a mismatch the match backtracks to that point instead of trying
    // every split.
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over at the pattern's end match the empty rest.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

std::optional<std::string> findFile(std::string_view name)
{
    if (name.empty() || name.size() >= maxFileNameLength || hasControl(name))
        return std::nullopt;
    std::string path(name);
    std::size_t slash = path.rfind('/');
    std::string_view last = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    // Wildcards count in the last component only; the folder part is used literally.
    if (last.find_first_of("*?") == std::string_view::npos) {
        if (isRegular(path))
            return path;
        return std::nullopt;
    }
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // With no slash, the current folder is searched, and matches are returned without a "./"
    // prefix.
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> matches;
    while (dirent *e = ::readdir(dir)) {
        std::string_view entry = e->d_name;
        if (entry == "." || entry == "..")
            continue;
        // stat follows symbolic links, so a link to a regular file matches too.
        if (wildcardMatch(last, entry) && isRegular(folder + std::string(entry)))
            matches.emplace_back(folder + std::string(entry));
    }
    ::closedir(dir);
    if (matches.empty())
        return std::nullopt;
    // The smallest name in byte order is chosen, so the result does not depend on the order in
    // which readdir lists entries.
    return *std::min_element(matches.begin(), matches.end());
}

bool fileExists(std::string_view name) { return findFile(name).has_value(); }

ReadableFile::~ReadableFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ReadStatus ReadableFile::open(const std::string &path)
{
    // Reopening closes the earlier file first. Any failure below leaves the object closed with
    // size and position 0.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = position_ = 0;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // A directory, FIFO or device is reported as Missing, as if no regular file had that name.
        return ReadStatus::Missing;
    }
    fd_ = fd;
    size_ = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return ReadStatus::Ok;
}

long long ReadableFile::read(char *buffer, std::size_t capacity)
{
    // Reading stops at the size taken when the file was opened, however long the file becomes.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, size_ - position_));
    if (want == 0)
        return 0;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        position_ += static_cast<std::uint64_t>(n);
        return n;
    }
}

bool ReadableFile::readAt(std::uint64_t offset, char *buffer, std::size_t length) const
{
    // The check is written as a subtraction so that offset + length cannot overflow.
    if (offset > size_ || length > size_ - offset)
        return false;
    while (length > 0) {
        ssize_t n = ::pread(fd_, buffer, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // If the file ends early, for example because it shrank, pread returns 0 and the read
        // fails instead of looping.
        if (n <= 0)
            return false;
        buffer += n;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

ReadStatus readWholeFile(const std::string &path, std::string &out)
{
    out.clear();
    ReadableFile file;
    if (ReadStatus status = file.open(path); status != ReadStatus::Ok)
        return status;
    out.reserve(static_cast<std::size_t>(file.size()));
    char buf[65536];
    for (;;) {
        long long n = file.read(buf, sizeof buf);
        if (n < 0) {
            // On a read error nothing partial is handed back.
            out.clear();
            return ReadStatus::Unreadable;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return ReadStatus::Ok;
}

long long regularFileSize(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

void dropCarriageReturns(std::string &text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
}

std::string toLower(std::string_view text)
{
    std::string s(text);
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string executableFolder()
{
    std::string buf(4096, '\0');
    // readlink writes no terminating null, and one byte is kept free. On failure the current
    // folder is assumed.
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return "./";
    buf.resize(static_cast<std::size_t>(n));
    std::size_t slash = buf.rfind('/');
    return slash == std::string::npos ? std::string("./") : buf.substr(0, slash + 1);
}

}  // namespace kordoc::sim

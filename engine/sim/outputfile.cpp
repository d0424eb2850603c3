// SPDX-License-Identifier: Apache-2.0
#include "outputfile.h"

#include "errors.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kordoc::sim {

namespace {

// "." and six letters or digits.
constexpr std::size_t suffixLength = 7;

std::string randomSuffix()
{
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t x = (static_cast<std::uint64_t>(now.tv_sec) << 30) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
                      (static_cast<std::uint64_t>(::getpid()) << 40) ^
                      (counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull);
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string s = ".";
    for (std::size_t i = 1; i < suffixLength; ++i, x /= 62)
        s += letters[x % 62];
    return s;
}

// A temporary name beside the final one: the final name's start, then a
// point and six random letters or digits. It is no longer than the final
// name when that has more than seven characters, so a name at the file
// system's length limit still works; a shorter name is kept whole.
std::string temporaryName(const std::string &name)
{
    const std::size_t keep = name.size() > suffixLength ? name.size() - suffixLength : name.size();
    return name.substr(0, keep) + randomSuffix();
}

// Whether an error says the file system cannot do the call at all, rather
// than that this call failed.
bool refusedByFileSystem(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

// Names a finished temporary file without replacing anything: a hard link
// where the file system has them, else a rename that refuses to replace,
// else (FAT through FUSE has neither) a plain rename once the name is seen
// to be free. Fails with EEXIST when the name is taken.
bool nameWithoutReplacing(const std::string &temporary, const std::string &target, bool &linked)
{
    linked = false;
    if (::link(temporary.c_str(), target.c_str()) == 0) {
        linked = true;
        return true;
    }
    if (!refusedByFileSystem(errno))
        return false;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (!refusedByFileSystem(errno))
        return false;
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    return ::rename(temporary.c_str(), target.c_str()) == 0;
}

// A name that is a symbolic link stands for the file it names, through any
// chain of links, as an editor's save treats it: that file is replaced, in
// its own folder, and the links stay. A link whose file does not exist
// gives that file's name, so the file is made.
bool followLinks(const std::string &path, std::string &target, int &error)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) {
            error = n < 0 ? errno : EIO;  // a link that changed while it was read
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        if (link[0] != '/') {
            const std::size_t slash = target.rfind('/');
            if (slash != std::string::npos)
                link.insert(0, target, 0, slash + 1);
        }
        target = std::move(link);
    }
    error = ELOOP;
    return false;
}

// Gives an unnamed file a name; fails with EEXIST when the name is taken.
bool linkUnnamed(int fd, const std::string &target)
{
    if (::linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno != ENOENT && errno != EPERM)
        return false;
    // Without CAP_DAC_READ_SEARCH the empty path is refused (ENOENT); the
    // file's entry under /proc serves every process.
    char self[48];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A replaced file's permission bits stay, and so do its owner and group where
// the process may set them (root may; others only to groups of their own).
// Set-user-ID and set-group-ID bits are not carried over to new content.
void adoptExisting(int fd, const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    (void)::fchmod(fd, st.st_mode & 0777);
}

}  // namespace

OutputFile::OutputFile(std::string path, TemporaryWatch watch) : path_(std::move(path)), watch_(watch)
{
    int error = 0;
    if (!followLinks(path_, target_, error))
        fail(errc::OutputCreate, error);
    const std::size_t slash = target_.rfind('/');
    folder_ = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    name_ = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    if (name_.empty())
        fail(errc::OutputCreate, target_.empty() ? ENOENT : EISDIR);
    // The mode goes through the umask as for any new file.
    fd_ = ::open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0)
        return;
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
        openNamedTemporary();
    else
        fail(errc::OutputCreate, errno);
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::openNamedTemporary()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = folder_ + temporaryName(name_);
        if (candidate == target_)
            continue;
        fd_ = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = std::move(candidate);
            if (watch_)
                watch_(temporary_.c_str());
            return;
        }
        if (errno != EEXIST)
            fail(errc::OutputCreate, errno);
    }
    fail(errc::OutputCreate, EEXIST);
}

void OutputFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        if (watch_)
            watch_(nullptr);
    }
}

void OutputFile::fail(int code, int error)
{
    discard();
    const std::string where = target_.empty() || target_ == path_ ? path_ : path_ + " (a link to " + target_ + ")";
    throw EngineError(code, where + ": " + std::strerror(error));
}

void OutputFile::write(const char *data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(errc::OutputWrite, n < 0 ? errno : ENOSPC);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void OutputFile::startWriteback(std::uint64_t offset, std::uint64_t length)
{
    if (fd_ >= 0)
        (void)::sync_file_range(fd_, static_cast<off64_t>(offset), static_cast<off64_t>(length),
                                SYNC_FILE_RANGE_WRITE);
}

void OutputFile::commit(Existing existing)
{
    // The data reaches the disk before the name does: after a power cut the
    // name stands for the whole file or for nothing.
    if (::fdatasync(fd_) != 0 && errno != EINVAL)
        fail(errc::OutputWrite, errno);
    if (existing == Existing::Replace)
        adoptExisting(fd_, target_);

    if (!temporary_.empty()) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            fail(errc::OutputWrite, errno);
        bool linked = false;
        if (existing == Existing::Keep) {
            // Nothing is overwritten: the name must still be free.
            if (!nameWithoutReplacing(temporary_, target_, linked))
                fail(errc::OutputCreate, errno);
        } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            fail(errc::OutputCreate, errno);
        }
        if (linked) {
            discard();  // the temporary name goes, the file stays under its own
        } else {
            temporary_.clear();
            if (watch_)
                watch_(nullptr);
        }
        return;
    }

    if (!linkUnnamed(fd_, target_)) {
        if (existing == Existing::Keep || errno != EEXIST)
            fail(errc::OutputCreate, errno);
        // A file of the name is replaced: the new one takes a temporary name
        // beside it and is renamed over it, which swaps the two at once.
        std::string temporary;
        for (int attempt = 0;; ++attempt) {
            temporary = folder_ + temporaryName(name_);
            if (temporary != target_ && linkUnnamed(fd_, temporary))
                break;
            if ((temporary != target_ && errno != EEXIST) || attempt == 100)
                fail(errc::OutputCreate, temporary == target_ ? EEXIST : errno);
        }
        if (::rename(temporary.c_str(), target_.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            fail(errc::OutputCreate, error);
        }
    }
    ::close(fd_);
    fd_ = -1;
}

}  // namespace kordoc::sim

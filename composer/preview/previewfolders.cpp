// SPDX-License-Identifier: Apache-2.0
#include "preview/previewfolders.h"

#include <QDir>
#include <QFile>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace composer {

namespace {

const QString prefix = QStringLiteral("korvel-preview-");

// A fixed table the signal handler can read without taking a lock or
// allocating: each slot holds NUL-terminated paths, the files and the
// folder, published by its flag once written.
constexpr int filesPerFolder = 2;
struct Slot {
    std::atomic<bool> used{false};
    char files[filesPerFolder][4096] = {};
    char folder[4096] = {};
};
std::array<Slot, 16> cleanupSlots;
std::mutex cleanupLock;

constexpr std::array<int, 3> endingSignals{SIGTERM, SIGINT, SIGHUP};

void removeRegistered(int signal)
{
    for (Slot &slot : cleanupSlots) {
        if (!slot.used.load(std::memory_order_acquire))
            continue;
        for (const char *file : slot.files)
            if (file[0] != '\0')
                ::unlink(file);
        ::rmdir(slot.folder);
    }
    // The signal then does what it would have done: the process ends, and
    // its parent sees that it ended by that signal.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
}

void installHandlers()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (int signal : endingSignals) {
            struct sigaction old {};
            ::sigaction(signal, nullptr, &old);
            // A signal the process was told to ignore (nohup) stays ignored.
            if (old.sa_handler == SIG_IGN)
                continue;
            struct sigaction action {};
            action.sa_handler = removeRegistered;
            sigemptyset(&action.sa_mask);
            for (int other : endingSignals)
                sigaddset(&action.sa_mask, other);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

bool copyPath(char (&to)[4096], const QByteArray &from)
{
    if (from.size() >= qsizetype(sizeof(to)))
        return false;
    std::memcpy(to, from.constData(), size_t(from.size()));
    to[from.size()] = '\0';
    return true;
}

// The pid a folder's name gives, or 0 for a name of the old kind.
pid_t ownerOf(const QString &name)
{
    const QString rest = name.mid(prefix.size());
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    if (dash <= 0)
        return 0;
    bool ok = false;
    const long pid = rest.left(dash).toLong(&ok);
    return ok && pid > 0 ? pid_t(pid) : 0;
}

bool running(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

QString previewFolderTemplate(const QString &base)
{
    return base + QLatin1Char('/') + prefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX");
}

int removeLeftoverPreviewFolders(const QString &base)
{
    int removed = 0;
    const QDir dir(base);
    const QStringList names =
        dir.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const pid_t owner = ownerOf(name);
        if (owner != 0) {
            if (owner == ::getpid() || running(owner))
                continue;
            // A folder of a composer that is gone: what it wrote goes with it.
            const QDir folder(dir.filePath(name));
            for (const QString &entry : folder.entryList(QDir::Files | QDir::System | QDir::Hidden))
                ::unlink(QFile::encodeName(folder.filePath(entry)).constData());
        }
        // A folder of the old kind may be a running composer's: it goes only
        // when empty, which rmdir alone checks.
        if (::rmdir(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

void cleanUpOnSignals(const QString &folder, const QStringList &filesInside)
{
    installHandlers();
    const std::lock_guard<std::mutex> lock(cleanupLock);
    for (Slot &slot : cleanupSlots) {
        if (slot.used.load(std::memory_order_acquire))
            continue;
        if (!copyPath(slot.folder, QFile::encodeName(folder)))
            return;
        for (int i = 0; i < filesPerFolder; ++i)
            if (!copyPath(slot.files[i], i < filesInside.size() ? QFile::encodeName(filesInside[i]) : QByteArray()))
                return;
        slot.used.store(true, std::memory_order_release);
        return;
    }
}

void forgetSignalCleanup(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const std::lock_guard<std::mutex> lock(cleanupLock);
    for (Slot &slot : cleanupSlots)
        if (slot.used.load(std::memory_order_acquire) && path == slot.folder)
            slot.used.store(false, std::memory_order_release);
}

}  // namespace composer

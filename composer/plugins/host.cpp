// SPDX-License-Identifier: Apache-2.0
// kordoc-plugin-host LIBRARY VERSION X Y WIDTH HEIGHT
//
// Runs one plug-in call for the composer in a process of its own, so that a
// plug-in that crashes, hangs or scribbles over memory takes only this
// process with it. It loads the library, calls initsimplugin with VERSION
// and mainaction with the four numbers, and reports on its standard output:
//
//   "loaded\n"                 once the library has loaded, then either
//   "text N\n" and N bytes     the text the plug-in returned, or
//   "null\n"                   when it left the text pointer null,
//
// and exits with status 0 once the library is unloaded again. A library
// that does not load exits with status 3, one without both exports with 4,
// wrong arguments with 2; a call that crashes ends the helper with the same
// signal. Whatever the plug-in itself writes to the standard output goes to
// the standard error, so it cannot be taken for the report.
//
// Where the system allows it (root, or a user who may make a user
// namespace), the call runs in a PID namespace of its own, watched over by
// its first process, the warden: nothing inside can kill or stop the
// warden, and were it to die the kernel would end every process inside.
// The helper outside only passes the signals on and ends as the warden
// ends. Either way, the call runs in a child of the one that watches over
// it, which is the subreaper of everything beneath it: a process the plug-in starts and leaves behind,
// orphaned or in a session of its own, becomes the helper's child when its
// parent goes. When the call ends in any way, everything left beneath the
// helper is killed before the helper exits, so a plug-in leaves nothing
// running. The call is also ended, and the helper exits with status 6,
// when the helper is asked to stop (SIGTERM, SIGINT or SIGHUP: the
// composer's time limit) and when the composer goes away (its death, or its
// end of the standard input pipe closing; the helper never reads that
// pipe, and the call reads /dev/null). Status 7: the helper could not set
// itself up to watch over the call.
#include "hostprotocol.h"
#include "korvelplugin.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace composer::pluginhost;

bool readNumber(std::string_view text, double &value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The call itself, in the helper's child: load, call, report, unload.
int runCall(const char *libraryName, const char *version, const double (&values)[4], int report)
{
    const pid_t self = ::getpid();
    // A copy of this process that a plug-in forked and that then returns
    // from the plug-in must neither report nor unload: only the call does.
    auto leaveIfACopy = [self] {
        if (::getpid() != self)
            ::_exit(ok);
    };
    // A name without a slash would be searched along the library path.
    std::string library = libraryName;
    if (library.find('/') == std::string::npos)
        library = "./" + library;
    void *handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    leaveIfACopy();
    if (!handle) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return notLoaded;
    }
    if (!writeAll(report, loadedLine))
        return reportLost;
    auto *init = reinterpret_cast<korvel_initsimplugin *>(::dlsym(handle, "initsimplugin"));
    auto *action = reinterpret_cast<korvel_mainaction *>(::dlsym(handle, "mainaction"));
    if (!init || !action) {
        ::dlclose(handle);
        return noExports;
    }
    init(version);
    leaveIfACopy();
    const char *text = nullptr;
    action(values[0], values[1], values[2], values[3], &text);
    leaveIfACopy();
    // The text only lives until mainaction returns.
    const bool null = text == nullptr;
    const std::string copy = null ? std::string() : std::string(text);
    ::dlclose(handle);
    std::fflush(stdout);
    const std::string answer = null ? std::string(nullLine) : textWord + std::to_string(copy.size()) + "\n" + copy;
    return writeAll(report, answer) ? ok : reportLost;
}

// The children of process `parent`, read from /proc (the kernel's own list
// of children is not built into every kernel).
std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return children;
    while (const dirent *entry = ::readdir(proc)) {
        pid_t pid = 0;
        const std::string_view name = entry->d_name;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (error != std::errc() || end != name.data() + name.size())
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char stat[512];
        const ssize_t size = ::read(fd, stat, sizeof stat - 1);
        ::close(fd);
        if (size <= 0)
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and
        // parentheses, so the fields are read after its last ")".
        const std::string_view line(stat, static_cast<std::size_t>(size));
        const std::size_t close = line.rfind(')');
        if (close == std::string_view::npos || close + 4 >= line.size())
            continue;
        const std::string_view rest = line.substr(close + 4);
        pid_t ppid = 0;
        const auto [ppidEnd, ppidError] = std::from_chars(rest.data(), rest.data() + rest.size(), ppid);
        if (ppidError == std::errc() && ppid == parent)
            children.push_back(pid);
    }
    ::closedir(proc);
    return children;
}

// How the call ended, once it has.
struct CallEnd {
    bool ended = false;
    int status = 0;
};

void noteEnded(pid_t call, pid_t pid, int status, CallEnd &end)
{
    if (pid == call && !end.ended) {
        end.ended = true;
        end.status = status;
    }
}

// Kills every process beneath the helper: its children, then each orphan
// handed to it as its parent dies, until none is left.
void stopEverything(pid_t call, CallEnd &end)
{
    // The first process of a namespace of its own reaches every other
    // process in it at once (and /proc, which shows the outer namespace's
    // numbers, would not name them).
    if (::getpid() == 1) {
        for (;;) {
            ::kill(-1, SIGKILL);
            int status = 0;
            const pid_t gone = ::waitpid(-1, &status, 0);
            if (gone < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            noteEnded(call, gone, status, end);
        }
    }
    for (;;) {
        const std::vector<pid_t> left = childrenOf(::getpid());
        for (const pid_t pid : left)
            ::kill(pid, SIGKILL);
        int status = 0;
        // Each child listed was killed, so a blocking wait returns. With
        // none listed, an orphan may still be on its way to the helper:
        // look again shortly rather than wait for it.
        const pid_t gone = ::waitpid(-1, &status, left.empty() ? WNOHANG : 0);
        if (gone < 0) {
            if (errno == EINTR)
                continue;
            return;  // no child is left
        }
        if (gone == 0) {
            const timespec moment{0, 1000000};
            ::nanosleep(&moment, nullptr);
            continue;
        }
        noteEnded(call, gone, status, end);
    }
}

// The first process of a namespace cannot end by a signal it raises
// itself: it tells the helper outside with this status plus the signal's
// number, and the helper ends by that signal.
constexpr int signalledBase = 128;

// Ends the helper the way the call ended.
int endAsTheCall(const CallEnd &end)
{
    if (WIFEXITED(end.status))
        return WEXITSTATUS(end.status);
    if (WIFSIGNALED(end.status)) {
        const int signal = WTERMSIG(end.status);
        if (::getpid() == 1)
            return signalledBase + signal;
        // The call's own core, if any, is the one worth keeping.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
    }
    return reportLost;
}


void writeSmallFile(const char *name, const std::string &text)
{
    const int fd = ::open(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)writeAll(fd, text);
    ::close(fd);
}

// Makes the next child of this process the first process of a PID
// namespace of its own. A plug-in cannot reach its warden there: the first
// process of a namespace gets no SIGKILL or SIGSTOP from inside it, and no
// process inside can name one outside. And should the warden die anyway,
// the kernel kills every process of its namespace, however it hid. A
// user that may not make one alone makes it inside a user namespace of
// its own, as the same user. False where neither is allowed.
bool ownPidNamespace()
{
    if (::unshare(CLONE_NEWPID) == 0)
        return true;
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0)
        return false;
    writeSmallFile("/proc/self/setgroups", "deny");
    writeSmallFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    writeSmallFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    return true;
}

// The helper outside the namespace: hands the signals that end the call to
// the warden, gives it a moment to clean up, and ends as it ended.
int relay(pid_t warden, int signals)
{
    bool asked = false;
    for (;;) {
        pollfd watch{signals, POLLIN, 0};
        const int ready = ::poll(&watch, 1, asked ? 2000 : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            // The warden did not end when asked: its namespace goes with it.
            ::kill(warden, SIGKILL);
        } else if (ready > 0) {
            signalfd_siginfo info;
            if (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info) &&
                info.ssi_signo != SIGCHLD) {
                ::kill(warden, SIGTERM);
                asked = true;
            }
        }
        int status = 0;
        const pid_t gone = ::waitpid(warden, &status, WNOHANG);
        if (gone == warden) {
            CallEnd end;
            noteEnded(warden, gone, status, end);
            // A wait status of n alone is an end by signal n.
            if (WIFEXITED(status) && WEXITSTATUS(status) > signalledBase)
                end.status = WEXITSTATUS(status) - signalledBase;
            return endAsTheCall(end);
        }
    }
}

// The helper that watches over the call: in its namespace's first process
// when there is one, otherwise in the helper itself.
int supervise(char **argv, const double (&values)[4], const sigset_t &original, int signals);

}  // namespace

int main(int argc, char **argv)
{
    double values[4];
    if (argc != 7 || !readNumber(argv[3], values[0]) || !readNumber(argv[4], values[1]) ||
        !readNumber(argv[5], values[2]) || !readNumber(argv[6], values[3])) {
        std::fputs("usage: kordoc-plugin-host LIBRARY VERSION X Y WIDTH HEIGHT\n", stderr);
        return usage;
    }
    // The signals that end the call arrive as readable events, and so does
    // the end of a child; the composer's death is one of them.
    sigset_t watched, original;
    sigemptyset(&watched);
    for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&watched, signal);
    ::sigprocmask(SIG_BLOCK, &watched, &original);
    const int signals = ::signalfd(-1, &watched, SFD_CLOEXEC);
    if (signals < 0 || ::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
        std::perror("kordoc-plugin-host");
        return unsupervised;
    }
    if (!ownPidNamespace())
        return supervise(argv, values, original, signals);
    const pid_t helper = ::getpid();
    const pid_t warden = ::fork();
    if (warden < 0) {
        std::perror("kordoc-plugin-host: fork");
        return unsupervised;
    }
    if (warden == 0) {
        // The warden ends with the helper, which the composer watches.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != helper && ::getppid() != 0)
            ::_exit(stopped);
        return supervise(argv, values, original, signals);
    }
    return relay(warden, signals);
}

namespace {

int supervise(char **argv, const double (&values)[4], const sigset_t &original, int signals)
{
    // Orphans of the plug-in's processes come to the helper, not to init.
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("kordoc-plugin-host: cannot collect the plug-in's processes");
        return unsupervised;
    }
    // The report goes to the standard output as it is now; nothing the
    // plug-in starts inherits it.
    const int report = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (report < 0)
        return reportLost;

    const pid_t helper = ::getpid();
    const pid_t call = ::fork();
    if (call < 0) {
        std::perror("kordoc-plugin-host: fork");
        return unsupervised;
    }
    if (call == 0) {
        ::close(signals);
        ::sigprocmask(SIG_SETMASK, &original, nullptr);
        // The call never outlives the helper that would clean up after it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != helper)
            ::_exit(stopped);
        const int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (empty < 0 || ::dup2(empty, STDIN_FILENO) < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
            ::_exit(reportLost);
        ::close(empty);
        // exit, not _exit: what the plug-in printed is flushed.
        std::exit(runCall(argv[1], argv[2], values, report));
    }
    ::close(report);

    CallEnd end;
    bool stopping = false;
    pollfd watch[2] = {{signals, POLLIN, 0}, {STDIN_FILENO, 0, 0}};
    while (!end.ended && !stopping) {
        if (::poll(watch, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            stopping = true;
            break;
        }
        // A closed pipe reports a hang-up; a terminal or /dev/null never
        // does, so the helper also runs from a shell.
        if (watch[1].revents & (POLLHUP | POLLERR))
            stopping = true;
        if (watch[1].revents & POLLNVAL)
            watch[1].fd = -1;
        if (!(watch[0].revents & POLLIN))
            continue;
        signalfd_siginfo info;
        if (::read(signals, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
            continue;
        if (info.ssi_signo != SIGCHLD) {
            stopping = true;
            continue;
        }
        // Signals of ended children merge: collect every one there is.
        int status = 0;
        pid_t gone;
        while ((gone = ::waitpid(-1, &status, WNOHANG)) > 0)
            noteEnded(call, gone, status, end);
    }
    const bool endedByItself = end.ended;
    stopEverything(call, end);
    return endedByItself ? endAsTheCall(end) : stopped;
}

}  // namespace

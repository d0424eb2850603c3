// SPDX-License-Identifier: Apache-2.0
#include "korgen_process.h"

#include "support/testsupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The test process's own environment, copied whole into the child's environment list before the
// options change it.
extern char **environ;

namespace kordoc::test {

namespace {

// Tries three fixed places in order and returns the first executable one; an empty string means
// none was found, which whyNobodyCannotRun reports as its reason.
std::string findSetpriv()
{
    for (const char *candidate : {"/usr/bin/setpriv", "/bin/setpriv", "/usr/sbin/setpriv"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

}  // namespace

// Builds the argument and environment lists, forks, and runs korgen in the child with standard
// output and standard error on one pipe whose read end becomes output_. If pipe() or fork() fails,
// pid_ and output_ stay -1, so readUntil returns false at once and finish() returns a run with
// status -1.
KorgenProcess::KorgenProcess(const std::string &folder, const std::vector<std::string> &args,
                             const KorgenOptions &options)
{
    std::vector<std::string> words;
    // Only root can take on another user, so as any other user asNobody is ignored and korgen runs
    // directly.
    if (options.asNobody && ::geteuid() == 0)
        words = {findSetpriv(), "--reuid=65534", "--regid=65534", "--clear-groups"};
    words.push_back(KORGEN_BINARY);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> environment;
    // Replaces every entry of the same name, then appends. The name keeps its '=': for
    // "SOURCE_DATE_EPOCH=-1" the prefix is "SOURCE_DATE_EPOCH=", so a longer name that merely
    // begins the same way stays.
    auto set = [&environment](const std::string &entry) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(environment, [&name](const std::string &e) { return e.rfind(name, 0) == 0; });
        environment.push_back(entry);
    };
    // The inherited entries come first so that the option entries and the preload entries below
    // replace them.
    for (char **e = environ; *e; ++e)
        environment.emplace_back(*e);
    for (const std::string &entry : options.environment)
        set(entry);
    if (options.refuseUnnamedFiles || options.refuseLinks) {
        set(std::string("LD_PRELOAD=") + KORDOC_REFUSE_UNNAMED_LIBRARY);
        set(std::string("KORDOC_REFUSE_LINKS=") + (options.refuseLinks ? "1" : "0"));
        // The sanitizer runtime of a sanitizer build wants to be loaded
        // first; the preloaded seam comes before it.
        std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
        // Searches the list after the options were applied, so an ASAN_OPTIONS from
        // options.environment is kept too: "ASAN_OPTIONS=detect_leaks=0" becomes
        // "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0".
        for (const std::string &e : environment)
            if (e.rfind("ASAN_OPTIONS=", 0) == 0)
                asan = e + ":verify_asan_link_order=0";
        set(asan);
    }
    // Everything the child needs is prepared before fork: after it only
    // async-signal-safe calls are made.
    std::vector<char *> argv, envp;
    // The pointers point into the strings of words and environment, which are not changed again
    // and live until the constructor returns, after execve in the child.
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    struct rlimit memory {};
    memory.rlim_cur = memory.rlim_max = options.memoryLimit;

    // O_CLOEXEC keeps this descriptor itself out of korgen; the dup2 copy on standard error stays
    // open across execve. If open fails, standard error stays on the pipe.
    const int errors = options.errorFile.empty()
                           ? -1
                           : ::open(options.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        if (errors >= 0)
            ::close(errors);
        return;
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        if (errors >= 0)
            ::close(errors);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return;
    }
    // Standard error goes to the pipe first and is then replaced by the error file, so the file
    // wins whenever it was opened.
    if (pid_ == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        if (errors >= 0)
            ::dup2(errors, STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // Reads from standard input get end of file at once instead of waiting on the test's
        // terminal.
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0)
            ::dup2(null, STDIN_FILENO);
        // The exit statuses 126, 125 and 127 tell apart a failed chdir, a failed setrlimit and a
        // failed execve in run.status.
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        if (options.memoryLimit != 0 && ::setrlimit(RLIMIT_AS, &memory) != 0)
            ::_exit(125);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent must close its write end: otherwise read() never sees end of file after korgen
    // exits and finish() waits out the whole minute.
    if (errors >= 0)
        ::close(errors);
    output_ = pipeFds[0];
}

// Kills a process that was never finished and reaps it through finish(), so it does not stay a
// zombie.
KorgenProcess::~KorgenProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        finish();
    }
    if (output_ >= 0)
        ::close(output_);
}

bool KorgenProcess::readUntil(const std::function<bool(const std::string &)> &enough)
{
    // One deadline for the whole call; each poll waits only for the time left of that minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    char buffer[65536];
    // Checked before each read, so a predicate that already holds returns true without reading.
    while (!enough(run_.output)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (output_ < 0 || left.count() <= 0)
            return false;
        pollfd ready{output_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        // A timeout (0) or a poll error ends the call with false, leaving output_ open for a later
        // call.
        if (polled <= 0)
            return false;
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file or a read error closes the pipe for good; the answer is then whatever the
        // predicate says of everything read.
        if (n <= 0) {
            ::close(output_);
            output_ = -1;
            return enough(run_.output);
        }
        run_.output.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

void KorgenProcess::signal(int number)
{
    if (pid_ > 0)
        ::kill(pid_, number);
}

KorgenRun KorgenProcess::finish()
{
    // A predicate that never holds drains the pipe until end of file or the minute runs out,
    // before waitpid blocks for the exit.
    readUntil([](const std::string &) { return false; });
    if (pid_ > 0) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        // A run ended by a signal gets status -1 and that signal; a normal exit gets its status
        // and signal 0.
        run_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return run_;
}

KorgenRun runKorgen(const std::string &folder, const std::vector<std::string> &args, const KorgenOptions &options)
{
    // The temporary's destructor finds pid_ already -1 and only closes what is still open.
    return KorgenProcess(folder, args, options).finish();
}

KorgenRun runKorgen(const std::string &folder, const std::vector<std::string> &args, bool asNobody)
{
    KorgenOptions options;
    options.asNobody = asNobody;
    return runKorgen(folder, args, options);
}

std::string whyNobodyCannotRun()
{
    // As any other user asNobody is ignored, so runs with it work as they are.
    if (::geteuid() != 0)
        return {};
    if (findSetpriv().empty())
        return "setpriv is not installed";
    // The program and the folders above it must be reachable for that user.
    TempDir dir;
    // User 65534 must be able to enter the folder korgen is started in.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    // Korgen without arguments prints its banner and the usage text; anything else at the start
    // means it could not be started as that user.
    KorgenRun probe = runKorgen(dir.path(), {}, true);
    if (probe.output.rfind("Korvel Generator\n", 0) != 0)
        return "korgen cannot be started as user 65534 here: " + probe.output;
    return {};
}

std::string korgenBanner(const std::string &folder, const std::string &arguments)
{
    return "Korvel Generator\nVersion 2.01\n(Refer KORGEN.PDF for help)\n--------------------------------\n"
           "Folder: " +
           folder + " Args: [" + arguments + "]\n\n";
}

// The banner shows this path, so tests compare against it instead of the temporary folder's given
// path.
std::string realFolder(const std::string &folder) { return std::filesystem::canonical(folder).string(); }

int pdfPageCount(const std::string &path)
{
    const CommandResult info = runCommand("pdfinfo '" + path + "'");
    const std::size_t at = info.output.find("\nPages:");
    if (info.status != 0 || at == std::string::npos)
        return -1;
    // Skips the 7 characters of "\nPages:"; atoi skips the blanks after it, so "Pages:          5"
    // gives 5.
    return std::atoi(info.output.c_str() + at + 7);
}

}  // namespace kordoc::test

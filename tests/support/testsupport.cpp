// SPDX-License-Identifier: Apache-2.0
#include "testsupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <mutex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the checker inherits the test program's environment.
extern char **environ;

namespace kordoc::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kordoc-test-XXXXXX").string();
    // mkdtemp replaces XXXXXX inside pattern's own buffer, so pattern holds the new folder's path
    // afterwards. On failure the constructor throws, so no TempDir exists without its folder.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code form keeps the destructor from throwing; a folder that cannot be removed is
    // left behind.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

WorkingFolder::WorkingFolder(const std::string &path)
{
    // The previous folder is recorded before changing, so the destructor can go back. If
    // current_path(path) throws, the object is never made and nothing is restored.
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

WorkingFolder::~WorkingFolder()
{
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
}

std::string readFile(const std::string &path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string &path)
{
    std::error_code ec;
    // symlink_status counts a dangling symbolic link as existing; an error gives false.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

CommandResult runCommand(const std::string &command)
{
    CommandResult r;
    // Standard error is merged into the output. The status is -1 when popen fails or the command
    // did not exit normally, for example when killed by a signal.
    FILE *p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string shellQuoted(std::string_view text)
{
    std::string q = "'";
    for (char c : text) {
        // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
        // 'it'\''s'.
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

namespace {
std::string quoted(const std::string &path) { return shellQuoted(path); }
}  // namespace

namespace {

// The checker, started at the first question and asked over a socket (a
// checker that died then fails the question instead of killing the test
// with SIGPIPE). It ends when the test program does: its input ends.
class ReaderChecker {
public:
    ~ReaderChecker()
    {
        // Closing the socket ends the checker's input, so it finishes and waitpid can reap it.
        if (fd_ >= 0)
            ::close(fd_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }

    std::vector<ReaderComplaint> ask(const std::string &path)
    {
        // One question at a time goes over the single socket. The path is sent followed by a line
        // feed. Each answer line is "reader", a tab, then the text (a line without a tab gives
        // empty text), and a line "." ends the answer.
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<ReaderComplaint> said;
        // The checker starts on the first question. If starting fails, every later question tries
        // again.
        if (fd_ < 0 && !start()) {
            said.push_back({"checker", "cannot start " KORDOC_PDF_READERS});
            return said;
        }
        const std::string question = path + "\n";
        for (std::size_t sent = 0; sent < question.size();) {
            // MSG_NOSIGNAL makes a send to a dead checker return an error instead of raising
            // SIGPIPE. The loop finishes partial sends.
            const ssize_t n = ::send(fd_, question.data() + sent, question.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return failed(said, "the checker does not listen");
            sent += static_cast<std::size_t>(n);
        }
        for (std::string line; readLine(line) && line != ".";) {
            const std::size_t tab = line.find('\t');
            said.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
        }
        // readLine closes fd_ on end or error, so fd_ < 0 here means the "." line never came.
        // Complaints already read are kept, and the checker's own complaint is added.
        if (fd_ < 0)
            return failed(said, "the checker ended without an answer");
        return said;
    }

private:
    bool start()
    {
        int ends[2];
        // The child gets ends[1] as standard input and output. SOCK_CLOEXEC closes the originals
        // in the child, leaving only the dup2 copies. The parent then closes its ends[1], so recv
        // sees the end once the child exits.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        char program[] = KORDOC_PDF_READERS;
        char serve[] = "--serve";
        char *argv[] = {program, serve, nullptr};
        // posix_spawn does not search PATH, so KORDOC_PDF_READERS must name the program by its
        // path.
        const int spawned = ::posix_spawn(&pid_, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (spawned != 0) {
            ::close(ends[0]);
            pid_ = -1;
            return false;
        }
        fd_ = ends[0];
        return true;
    }

    bool readLine(std::string &line)
    {
        line.clear();
        for (;;) {
            // buffer_ keeps any bytes after the line feed for the next call. A trailing partial
            // line is never returned as a line.
            if (const std::size_t lf = buffer_.find('\n'); lf != std::string::npos) {
                line = buffer_.substr(0, lf);
                buffer_.erase(0, lf + 1);
                return true;
            }
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                ::close(fd_);
                fd_ = -1;
                return false;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Resets all state so the next question starts a fresh checker. waitpid blocks until the
    // checker exits, which follows once its socket is closed.
    std::vector<ReaderComplaint> &failed(std::vector<ReaderComplaint> &said, const char *why)
    {
        said.push_back({"checker", why});
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        buffer_.clear();
        return said;
    }

    std::mutex mutex_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
};

ReaderChecker &checker()
{
    // A function-local static: made on first use and destroyed at program exit, which is when the
    // checker's input ends.
    static ReaderChecker c;
    return c;
}

}  // namespace

std::vector<ReaderComplaint> readerComplaints(const std::string &path)
{
    std::error_code ec;
    // The checker keeps the working folder it was started in, while WorkingFolder can change the
    // test's, so the path is made absolute first.
    return checker().ask(std::filesystem::absolute(path, ec).string());
}

std::string pdfReadersComplaint(const std::string &path)
{
    std::string text;
    for (const ReaderComplaint &c : readerComplaints(path))
        text += c.reader + ": " + c.text + "\n";
    return text;
}

const std::vector<ExpectedComplaint> noPagesComplaints = {
    {"poppler", "pdfinfo: Syntax Error: Invalid page count 0"},
    {"poppler", "pdftotext: Syntax Error: Invalid page count 0"},
    {"poppler", "Wrong page range given"},
    {"mupdf", "malformed page tree"},
    {"mupdf", "cannot draw"},
    {"gs", "PDF document has no pages"},
    {"gs", "No pages will be processed"},
};

std::string unexpectedComplaints(const std::string &path, const std::vector<ExpectedComplaint> &expected)
{
    std::string differs;
    // made[k] marks each expected entry matched by at least one complaint. A complaint matching
    // several entries marks them all. Matching is by reader name and substring, so {"gs", "no
    // pages"} does not match "PDF document has no pages" only if case differs.
    std::vector<char> made(expected.size(), 0);
    for (const ReaderComplaint &c : readerComplaints(path)) {
        bool known = false;
        std::size_t k = 0;
        for (const ExpectedComplaint &e : expected) {
            if (c.reader == e.reader && c.text.find(e.text) != std::string::npos) {
                known = true;
                made[k] = 1;
            }
            ++k;
        }
        if (!known)
            differs += "unexpected: " + c.reader + ": " + c.text + "\n";
    }
    std::size_t k = 0;
    for (const ExpectedComplaint &e : expected)
        if (!made[k++])
            differs += "expected but not said: " + std::string(e.reader) + ": " + std::string(e.text) + "\n";
    return differs;
}

// The "-" argument sends the text to standard output. Any pdftotext error messages are included
// too, since runCommand merges standard error.
std::string pdfText(const std::string &path) { return runCommand("pdftotext " + quoted(path) + " -").output; }

std::string sourcePath(std::string_view relative) { return std::string(KORDOC_SOURCE_DIR) + "/" + std::string(relative); }

std::string crlf(std::string_view text)
{
    std::string s;
    for (char c : text) {
        if (c == '\n')
            s += '\r';
        s += c;
    }
    return s;
}

std::string repeated(std::string_view part, std::size_t times, std::string_view separator)
{
    std::string s;
    // Reserves one separator more than needed. A times of 0 gives an empty string.
    s.reserve(times * (part.size() + separator.size()));
    for (std::size_t i = 0; i < times; ++i) {
        if (i > 0)
            s += separator;
        s += part;
    }
    return s;
}

}  // namespace kordoc::test

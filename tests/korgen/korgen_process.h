// SPDX-License-Identifier: Apache-2.0
// Runs the built korgen program as a real process in a given folder, the
// way a user or a script starts it, and collects what it prints.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kordoc::test {

struct KorgenRun {
    int status = -1;     // exit status; -1 when it did not exit normally
    int signal = 0;      // the signal that ended it, or 0
    std::string output;  // standard output and standard error, in order
};

struct KorgenOptions {
    // Runs under user and group 65534 (through setpriv), so that file
    // permissions apply even though the tests run as root.
    bool asNobody = false;
    // The most virtual memory the process may map (RLIMIT_AS, as
    // `ulimit -v` sets it); 0 for no limit.
    std::uint64_t memoryLimit = 0;
    // Its open() refuses unnamed files (O_TMPFILE), as file systems without
    // them do.
    bool refuseUnnamedFiles = false;
    // Its link(), linkat() and renameat2() with flags are refused too, as
    // on FAT through FUSE (implies refuseUnnamedFiles).
    bool refuseLinks = false;
    // NAME=value entries that replace or join those of the test's own
    // environment.
    std::vector<std::string> environment;
    // Standard error goes to this file instead of joining the output.
    std::string errorFile;
};

// A korgen process started in the background: argv[1..] are the given
// words, unchanged. The destructor kills a process still running.
class KorgenProcess {
public:
    KorgenProcess(const std::string &folder, const std::vector<std::string> &args, const KorgenOptions &options = {});
    ~KorgenProcess();
    KorgenProcess(const KorgenProcess &) = delete;
    KorgenProcess &operator=(const KorgenProcess &) = delete;

    // Reads the output until `enough` holds for it (true), or until the
    // program closes its output or a minute passes (false).
    bool readUntil(const std::function<bool(const std::string &output)> &enough);
    void signal(int number);
    // Reads the rest of the output and waits for the program's end.
    KorgenRun finish();

private:
    pid_t pid_ = -1;
    int output_ = -1;
    KorgenRun run_;
};

KorgenRun runKorgen(const std::string &folder, const std::vector<std::string> &args, const KorgenOptions &options);
// The same; with asNobody as in KorgenOptions.
KorgenRun runKorgen(const std::string &folder, const std::vector<std::string> &args, bool asNobody = false);

// Empty when runKorgen(..., true) can work here, otherwise why not.
std::string whyNobodyCannotRun();

// The console texts korgen starts every run with.
std::string korgenBanner(const std::string &folder, const std::string &arguments);

// The folder as the program sees it (symbolic links resolved).
std::string realFolder(const std::string &folder);

// The page count pdfinfo reports, or -1.
int pdfPageCount(const std::string &path);

}  // namespace kordoc::test

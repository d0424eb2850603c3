// SPDX-License-Identifier: Apache-2.0
#include "korgen.h"

#include "exitstatus.h"
#include "sim/datafiles.h"
#include "sim/errors.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <unistd.h>

namespace {

// The output is written as an unnamed file that a stopped run cannot leave
// behind. Only where the file system refuses unnamed files is it a named
// temporary, whose name is kept here for the signal handler: a static
// buffer and a flag, because a handler may only make async-signal-safe
// calls.
char temporaryName[4096];
volatile std::sig_atomic_t haveTemporary = 0;

void watchTemporary(const char *path)
{
    haveTemporary = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!path || std::strlen(path) >= sizeof temporaryName)
        return;
    std::strcpy(temporaryName, path);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    haveTemporary = 1;
}

extern "C" void removeTemporaryAndStop(int signal)
{
    if (haveTemporary)
        ::unlink(temporaryName);
    // Die of the same signal, so that the caller sees how the run ended.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void removeTemporaryOnSignals()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = removeTemporaryAndStop;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

int main(int argc, char **argv)
try {
    removeTemporaryOnSignals();
    std::ios::sync_with_stdio(false);
    // The argument string: the words after the program name joined by
    // single blanks, without the blanks and tabs that follow the name.
    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            arguments += ' ';
        arguments += argv[i];
    }
    arguments.erase(0, arguments.find_first_not_of(" \t"));
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    kordoc::korgen::Environment env{cwd, kordoc::sim::DataFiles::forThisProcess(), watchTemporary};
    int status = kordoc::korgen::run(arguments, std::cout, std::cerr, env);
    std::cout.flush();
    return status;
} catch (const std::bad_alloc &) {
    // Not even the arguments fit in memory.
    std::cout << "\nError " << kordoc::errc::OutOfMemory << "\n" << std::flush;
    return kordoc::korgen::exitStatusFor(kordoc::errc::OutOfMemory);
}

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
// wrong arguments with 2. Whatever the plug-in itself writes to the
// standard output goes to the standard error, so it cannot be taken for the
// report.
#include "hostprotocol.h"
#include "korvelplugin.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <unistd.h>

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
        if (written < 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    // The helper never outlives the composer that waits for it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    double values[4];
    if (argc != 7 || !readNumber(argv[3], values[0]) || !readNumber(argv[4], values[1]) ||
        !readNumber(argv[5], values[2]) || !readNumber(argv[6], values[3])) {
        std::fputs("usage: kordoc-plugin-host LIBRARY VERSION X Y WIDTH HEIGHT\n", stderr);
        return usage;
    }
    const int report = ::dup(STDOUT_FILENO);
    if (report < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return reportLost;

    // A name without a slash would be searched along the library path.
    std::string library = argv[1];
    if (library.find('/') == std::string::npos)
        library = "./" + library;
    void *handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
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
    init(argv[2]);
    const char *text = nullptr;
    action(values[0], values[1], values[2], values[3], &text);
    // The text only lives until mainaction returns.
    const bool null = text == nullptr;
    const std::string copy = null ? std::string() : std::string(text);
    ::dlclose(handle);
    std::fflush(stdout);
    const std::string answer = null ? std::string(nullLine) : textWord + std::to_string(copy.size()) + "\n" + copy;
    return writeAll(report, answer) ? ok : reportLost;
}

// SPDX-License-Identifier: Apache-2.0
// scripts/ensure-packages.sh, which every script runs before it builds: it
// names what it is about to install before it installs it, waits for the
// package manager while another program holds its lock, and with
// KORVEL_NO_INSTALL=1 only checks. The package tools are stand-ins on the
// PATH, so the machine's packages are never touched.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kordoc::test {
namespace {

// Stand-ins for the tools the script runs. dpkg-query knows the packages
// in $INSTALLED; apt-get says what it was asked, then, as $APT says, fails
// on a held lock the first $LOCKED times, fails for another reason, or
// succeeds; sleep and sudo only record that they were asked.
void writeStandIns(const TempDir &bin)
{
    auto script = [&](const std::string &name, const std::string &body) {
        writeFile(bin.file(name), "#!/bin/sh\n" + body);
        ::chmod(bin.file(name).c_str(), 0755);
    };
    script("dpkg-query", "for name; do :; done\n"
                         "for p in $INSTALLED; do [ \"$p\" = \"$name\" ] && { printf 'install ok installed'; exit 0; }; done\n"
                         "exit 1\n");
    script("apt-get", "echo \"apt-get $*\"\n"
                      "n=$(cat \"$STATE\" 2>/dev/null || echo 0); echo $((n + 1)) > \"$STATE\"\n"
                      "if [ \"$APT\" = broken ]; then echo 'E: Unable to locate package' >&2; exit 100; fi\n"
                      "if [ \"$n\" -lt \"${LOCKED:-0}\" ]; then\n"
                      "  echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 (apt-get)' >&2\n"
                      "  exit 100\n"
                      "fi\n");
    script("sleep", "echo \"sleep $*\"\n");
    script("sudo", "exec \"$@\"\n");
}

TEST(EnsurePackages, NamesChecksWaitsAndInstalls)
{
    struct Case {
        const char *what;
        std::string environment;
        int status;
        std::string output;  // exactly, with the state file's count of apt-get runs appended
    };
    const std::string install = "apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends b c\n";
    const std::string update = "apt-get -o DPkg::Lock::Timeout=600 update -qq\n";
    const std::string lockHeld = "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 (apt-get)\n";
    const std::string naming = "Installing missing Debian packages: b c\n";
    const std::string waiting = "Waiting for the other program that uses the package manager to finish ...\n";
    const std::vector<Case> cases = {
        {"nothing missing", "INSTALLED='a b c'", 0, "runs: 0\n"},
        {"only checking", "KORVEL_NO_INSTALL=1", 1,
         "Missing Debian packages: b c\nKORVEL_NO_INSTALL=1, so nothing is installed. To install them:\n"
         "  sudo apt-get install b c\nruns: 0\n"},
        {"installing", "", 0, naming + update + install + "runs: 2\n"},
        {"another program holds the lock twice", "LOCKED=2", 0,
         naming + update + lockHeld + waiting + "sleep 5\n" + update + lockHeld + "sleep 5\n" + update + install +
             "runs: 4\n"},
        {"the lock is held longer than the wait", "LOCKED=9 KORVEL_APT_WAIT=0", 100,
         naming + "apt-get -o DPkg::Lock::Timeout=0 update -qq\n" + lockHeld + "runs: 1\n"},
        {"apt-get fails for another reason", "APT=broken", 100,
         naming + update + "E: Unable to locate package\nruns: 1\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir bin;
        writeStandIns(bin);
        const std::string state = bin.file("runs");
        const CommandResult r = runCommand(
            "(env PATH=" + shellQuoted(bin.path()) + ":/usr/bin:/bin INSTALLED=a STATE=" + shellQuoted(state) +
            " KORVEL_NO_INSTALL= KORVEL_APT_WAIT= " + c.environment + " " +
            shellQuoted(sourcePath("scripts/ensure-packages.sh")) + " a b c; status=$?; echo \"runs: $(cat " +
            shellQuoted(state) + " 2>/dev/null || echo 0)\"; exit $status)");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.output, c.output);
    }
}

}  // namespace
}  // namespace kordoc::test

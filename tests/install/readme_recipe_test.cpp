// SPDX-License-Identifier: Apache-2.0
// The README's way to install, followed as a newcomer follows it: its
// install recipe, run as written in the clone, into a prefix of one's own
// in a fresh home folder; then the README's C host built with its
// pkg-config line and run with the library path it names. The commands
// are taken from README.md, so the test fails when the text and the truth
// part. The recipe's build folder, build-release, is left as the reader's
// own run would leave it, so that only what changed is built again.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

namespace kordoc::test {
namespace {

namespace fs = std::filesystem;

std::string readme()
{
    return readFile(sourcePath("README.md"));
}

// The first shell block after the text `after`.
std::string shellBlock(const std::string &text, const std::string &after)
{
    const std::size_t anchor = text.find(after);
    if (anchor == std::string::npos)
        return {};
    const std::string open = "```sh\n";
    const std::size_t start = text.find(open, anchor);
    if (start == std::string::npos)
        return {};
    const std::size_t end = text.find("```\n", start + open.size());
    return end == std::string::npos ? std::string() : text.substr(start + open.size(), end - start - open.size());
}

// The block's commands that need no root rights, joined to run in order.
std::string withoutRoot(const std::string &block)
{
    std::istringstream lines(block);
    std::string line, commands;
    while (std::getline(lines, line))
        if (!line.empty() && line.rfind("sudo ", 0) != 0)
            commands += line + "\n";
    return commands;
}

// A shell with a user's environment: a home folder of its own and nothing
// that points at other libraries or build dates.
std::string userShell(const std::string &home)
{
    return "unset PKG_CONFIG_PATH LD_LIBRARY_PATH SOURCE_DATE_EPOCH CMAKE_PREFIX_PATH; export HOME=" +
           shellQuoted(home) + "; ";
}

std::string lastLines(const std::string &output)
{
    return output.size() > 4000 ? "..." + output.substr(output.size() - 4000) : output;
}

class ReadmeInstall : public ::testing::Test {
protected:
    // The recipe runs once for the whole suite.
    static void SetUpTestSuite()
    {
        home_ = new TempDir;
        const std::string text = readme();
        const std::string recipe = withoutRoot(shellBlock(text, "## Installing"));
        const std::string ownPrefix = shellBlock(text, "Without root rights");
        if (recipe.find("build-release") == std::string::npos || ownPrefix.empty()) {
            result_ = {-1, "the README's install recipe was not found"};
            return;
        }
        // ccache, when there is one, makes the first build of the folder
        // cheap; its cache is shared with the other clones of the project.
        const std::string cache =
            "if command -v ccache >/dev/null; then export CMAKE_C_COMPILER_LAUNCHER=ccache "
            "CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=" +
            shellQuoted(sourcePath("")) + " CCACHE_NOHASHDIR=1; fi; ";
        // Two runs of the suite at once (the plain and the sanitized one)
        // take turns in the one build folder.
        const std::string turn = "mkdir -p build-release && exec 9>build-release/.readme-test-lock && flock 9 && ";
        result_ = runCommand("cd " + shellQuoted(sourcePath("")) + " && " + userShell(home_->path()) + cache + turn +
                             "set -e\n" + recipe + ownPrefix);
    }

    static void TearDownTestSuite()
    {
        delete home_;
        home_ = nullptr;
    }

    static std::string prefix() { return home_->path() + "/.local"; }

    static TempDir *home_;
    static CommandResult result_;
};

TempDir *ReadmeInstall::home_ = nullptr;
CommandResult ReadmeInstall::result_;

TEST_F(ReadmeInstall, TheHostBuildsWithThePkgConfigLineAndRunsWithTheLibraryPathNamed)
{
    ASSERT_EQ(result_.status, 0) << lastLines(result_.output);
    const std::string host = shellBlock(readme(), "build and run it with\npkg-config");
    ASSERT_NE(host.find("pkg-config --cflags --libs kordoc"), std::string::npos) << host;
    ASSERT_NE(host.find("LD_LIBRARY_PATH"), std::string::npos) << "the library path is named before the command";
    TempDir folder;
    fs::copy_file(sourcePath("examples/host/hello.c"), folder.file("hello.c"));
    const std::string inFolder = "cd " + shellQuoted(folder.path()) + " && " + userShell(home_->path());
    const CommandResult ran = runCommand(inFolder + "set -e\n" + host);
    ASSERT_EQ(ran.status, 0) << ran.output;
    EXPECT_EQ(ran.output, "");
    ASSERT_EQ(pdfReadersComplaint(folder.file("hello.pdf")), "");
    EXPECT_NE(pdfText(folder.file("hello.pdf")).find("Hello from a C host"), std::string::npos);

    // What the README says happens without the library path.
    const CommandResult alone = runCommand(inFolder + "./hello");
    EXPECT_NE(alone.status, 0);
    EXPECT_NE(alone.output.find("libkordoc.so.2: cannot open shared object file"), std::string::npos)
        << alone.output;
}

// Three version texts a user meets, each the part's own: the README's line
// says which is which, and names them as the parts do.
TEST_F(ReadmeInstall, TheVersionLineSaysWhatEachPartSays)
{
    ASSERT_EQ(result_.status, 0) << lastLines(result_.output);
    const std::string text = readme();
    const std::size_t start = text.find("Each part counts its own version");
    ASSERT_NE(start, std::string::npos);
    const std::string line = text.substr(start, text.find("\n\n", start) - start);

    const CommandResult banner = runCommand(shellQuoted(prefix() + "/bin/korgen"));
    std::smatch korgen;
    ASSERT_TRUE(std::regex_search(banner.output, korgen, std::regex("\nVersion ([0-9.]+)\n"))) << banner.output;
    EXPECT_NE(line.find("\"Version " + korgen[1].str() + "\""), std::string::npos) << line;

    std::string library;
    for (const auto &entry : fs::directory_iterator(prefix() + "/lib"))
        if (!entry.is_symlink() && entry.path().filename().string().rfind("libkordoc.so.", 0) == 0)
            library = entry.path().filename().string();
    ASSERT_FALSE(library.empty());
    EXPECT_NE(line.find("`" + library + "`"), std::string::npos) << line;
    const CommandResult modversion = runCommand(
        "PKG_CONFIG_PATH=" + shellQuoted(prefix() + "/lib/pkgconfig") + " pkg-config --modversion kordoc");
    ASSERT_EQ(modversion.status, 0) << modversion.output;
    EXPECT_NE(line.find("call it " + modversion.output.substr(0, modversion.output.find('\n'))), std::string::npos)
        << line;

    std::smatch composer;
    const std::string version = readFile(sourcePath("composer/version.h"));
    ASSERT_TRUE(std::regex_search(version, composer, std::regex("fileVersion = QStringLiteral\\(\"([0-9.]+)\"\\)")));
    EXPECT_NE(line.find("\"Version: " + composer[1].str() + "\""), std::string::npos) << line;
}

}  // namespace
}  // namespace kordoc::test

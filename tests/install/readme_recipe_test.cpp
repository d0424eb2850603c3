// SPDX-License-Identifier: Apache-2.0
// The manuals' recipes, followed as a newcomer follows them: the install
// recipe of docs/installing.md, run as written in the clone, into a prefix
// of one's own in a fresh home folder; then the C host of
// docs/host-programs.md built with its pkg-config lines and with its CMake
// lines, and run. The commands are taken from the manuals, so the test
// fails when the text and the truth part. The recipe's build folder,
// build-release, is left as the reader's own run would leave it, so that
// only what changed is built again. The front page's version line is
// checked against what the installed parts say.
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

std::string installingManual()
{
    return readFile(sourcePath("docs/installing.md"));
}

std::string hostManual()
{
    return readFile(sourcePath("docs/host-programs.md"));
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

// Lines of shell run as one command, so that all of their output is
// caught and the status is theirs.
CommandResult runLines(const std::string &lines)
{
    return runCommand("(" + lines + "\n)");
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
        const std::string text = installingManual();
        const std::string recipe = withoutRoot(shellBlock(text, "## Installing from the clone"));
        const std::string ownPrefix = shellBlock(text, "Without root rights");
        if (recipe.find("build-release") == std::string::npos || ownPrefix.empty()) {
            result_ = {-1, "the install recipe was not found in docs/installing.md"};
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
        result_ = runLines("cd " + shellQuoted(sourcePath("")) + " && " + userShell(home_->path()) + cache + turn +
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
    const std::string host = shellBlock(hostManual(), "build and run it with\npkg-config");
    ASSERT_NE(host.find("pkg-config --cflags --libs kordoc"), std::string::npos) << host;
    ASSERT_NE(host.find("LD_LIBRARY_PATH"), std::string::npos) << "the library path is named before the command";
    TempDir folder;
    fs::copy_file(sourcePath("examples/host/hello.c"), folder.file("hello.c"));
    const std::string inFolder = "cd " + shellQuoted(folder.path()) + " && " + userShell(home_->path());
    const CommandResult ran = runLines(inFolder + "set -e\n" + host);
    ASSERT_EQ(ran.status, 0) << ran.output;
    EXPECT_EQ(ran.output, "");
    ASSERT_EQ(pdfReadersComplaint(folder.file("hello.pdf")), "");
    EXPECT_NE(pdfText(folder.file("hello.pdf")).find("Hello from a C host"), std::string::npos);

    // What the manual says happens without the library path.
    const CommandResult alone = runCommand(inFolder + "./hello");
    EXPECT_NE(alone.status, 0);
    EXPECT_NE(alone.output.find("libkordoc.so.2: cannot open shared object file"), std::string::npos)
        << alone.output;
}

// The CMake lines, run in a folder laid out as the clone (its examples),
// after the install into the prefix of one's own: CMake finds that
// install, and the program it builds finds the library by itself.
TEST_F(ReadmeInstall, TheHostBuildsWithTheCMakeLinesAfterTheInstallIntoAPrefixOfOnesOwn)
{
    ASSERT_EQ(result_.status, 0) << lastLines(result_.output);
    const std::string host = shellBlock(hostManual(), "or with CMake, from the clone");
    ASSERT_NE(host.find("cmake -S examples/host -B build-host"), std::string::npos) << host;
    TempDir clone;
    fs::create_directory_symlink(sourcePath("examples"), clone.file("examples"));
    const std::string inClone = "cd " + shellQuoted(clone.path()) + " && " + userShell(home_->path());
    const CommandResult ran = runLines(inClone + "set -e\n" + host);
    ASSERT_EQ(ran.status, 0) << lastLines(ran.output);
    ASSERT_EQ(pdfReadersComplaint(clone.file("hello.pdf")), "");
    EXPECT_NE(pdfText(clone.file("hello.pdf")).find("Hello from a C host"), std::string::npos);
    // Built against the install just made, not one found elsewhere.
    EXPECT_NE(readFile(clone.file("build-host/CMakeCache.txt")).find("Kordoc_DIR:PATH=" + prefix() + "/"),
              std::string::npos);

    // What the manual says happens without the prefix named first.
    std::istringstream lines(host);
    std::string withoutPrefix;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("export CMAKE_PREFIX_PATH=", 0) != 0)
            withoutPrefix += line + "\n";
    TempDir bare;
    fs::create_directory_symlink(sourcePath("examples"), bare.file("examples"));
    const CommandResult alone =
        runLines("cd " + shellQuoted(bare.path()) + " && " + userShell(home_->path()) + withoutPrefix);
    EXPECT_NE(alone.status, 0);
    EXPECT_NE(alone.output.find("provided by \"Kordoc\""), std::string::npos)
        << lastLines(alone.output);
}

// Three version texts a user meets, each the part's own: the front page's line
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

// SPDX-License-Identifier: Apache-2.0
// The Debian packages as a user of a Debian system meets them: `cpack -G
// DEB` on this very build folder (nothing is built again), and then what
// the packages hold, what they depend on, what lintian and the AppStream
// checker say of them, and korgen and the composer run from their unpacked
// files.
#include "installed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace kordoc::test {
namespace {

namespace fs = std::filesystem;

const std::string version = KORDOC_PACKAGE_VERSION;

std::vector<std::string> packageNames()
{
    std::vector<std::string> names = {"libkordoc2", "libkordoc-dev", "korgen"};
    if (KORDOC_WITH_COMPOSER)
        names.push_back("korvel-composer");
    return names;
}

// The files and links below a folder, as paths relative to it.
std::set<std::string> filesBelow(const std::string &folder)
{
    std::set<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_symlink() || !entry.is_directory())
            files.insert(entry.path().lexically_relative(folder).string());
    return files;
}

class DebianPackages : public ::testing::Test {
protected:
    // The packages are made once, unpacked each into a folder of its own
    // and all together into one more, as installing them all would lay
    // them out.
    static void SetUpTestSuite()
    {
        work_ = new TempDir;
        made_ = runCommand(shellQuoted(KORDOC_CPACK) + " -G DEB --config " +
                           shellQuoted(std::string(KORDOC_BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                           shellQuoted(work_->file("out")));
        for (const std::string &name : packageNames()) {
            const std::string deb = deb_(name);
            fs::create_directories(unpacked(name));
            fs::create_directories(root());
            const CommandResult one = runCommand("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(unpacked(name)));
            const CommandResult all = runCommand("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(root()));
            if (one.status != 0 || all.status != 0)
                made_.status = -1, made_.output += one.output + all.output;
        }
    }
    static void TearDownTestSuite()
    {
        delete work_;
        work_ = nullptr;
    }

    static std::string deb_(const std::string &name)
    {
        const CommandResult arch = runCommand("dpkg --print-architecture");
        return work_->file("out/" + name + "_" + version + "_" + arch.output.substr(0, arch.output.find('\n')) + ".deb");
    }
    static std::string unpacked(const std::string &name) { return work_->file("unpacked/" + name); }
    static std::string root() { return work_->file("root"); }
    // The library folder below /usr.
    static std::string libdir() { return KORDOC_LIBDIR_BELOW_PREFIX; }

    static TempDir *work_;
    static CommandResult made_;
};

TempDir *DebianPackages::work_ = nullptr;
CommandResult DebianPackages::made_;

// Everything a plain install holds is in exactly one package, below /usr,
// and the files Debian asks for besides: each package's copyright and
// changelog, the manual page compressed. The copy of the licence an
// install keeps is left to the copyright files.
TEST_F(DebianPackages, HoldEveryInstalledFileOnceAndEachPartInItsPackage)
{
    ASSERT_EQ(made_.status, 0) << made_.output;
    std::map<std::string, std::string> owner;
    std::string twice;
    for (const std::string &name : packageNames())
        for (const std::string &file : filesBelow(unpacked(name))) {
            if (!owner.emplace(file, name).second)
                twice += "  " + file + "\n";
        }
    EXPECT_EQ(twice, "") << "in two packages";

    const struct {
        const char *package;
        std::string file;
    } parts[] = {
        {"libkordoc2", "usr/" + libdir() + "/libkordoc.so.2"},
        {"libkordoc2", "usr/" + libdir() + "/libkordoc.so.2.3.0"},
        {"libkordoc2", "usr/share/korvel/VELMOR.ERR"},
        {"libkordoc-dev", "usr/" + libdir() + "/libkordoc.so"},
        {"libkordoc-dev", "usr/include/kordoc.h"},
        {"libkordoc-dev", "usr/" + libdir() + "/cmake/Kordoc/KordocConfig.cmake"},
        {"libkordoc-dev", "usr/" + libdir() + "/pkgconfig/kordoc.pc"},
        {"korgen", "usr/bin/korgen"},
        {"korgen", "usr/share/man/man1/korgen.1.gz"},
        {"korgen", "usr/share/doc/korvel/KORGEN.PDF"},
        {"korvel-composer", "usr/bin/kordoc"},
        {"korvel-composer", "usr/libexec/korvel/kordoc-plugin-host"},
        {"korvel-composer", "usr/share/korvel/plugins"},
        {"korvel-composer", "usr/" + libdir() + "/korvel/plugins/plug.so"},
        {"korvel-composer", "usr/share/doc/korvel/composer.pdf"},
        {"korvel-composer", "usr/share/applications/korvel-composer.desktop"},
        {"korvel-composer", "usr/share/icons/hicolor/scalable/apps/korvel-composer.svg"},
        {"korvel-composer", "usr/share/icons/hicolor/48x48/apps/korvel-composer.png"},
        {"korvel-composer", "usr/share/metainfo/example.vantrel.korvel.composer.metainfo.xml"},
    };
    for (const auto &part : parts) {
        if (!KORDOC_WITH_COMPOSER && std::string(part.package) == "korvel-composer")
            continue;
        EXPECT_EQ(owner[part.file], part.package) << part.file;
    }

    // What a plain install of this build folder holds, moved to /usr.
    TempDir plain;
    const CommandResult installed = runCommand("DESTDIR=" + shellQuoted(plain.path()) + " " +
                                               shellQuoted(KORDOC_CMAKE) + " --install " +
                                               shellQuoted(KORDOC_BUILD_DIR) + " --prefix /usr");
    ASSERT_EQ(installed.status, 0) << installed.output;
    std::set<std::string> expected;
    for (const std::string &file : filesBelow(plain.path())) {
        if (file == "usr/share/doc/korvel/LICENSE")
            continue;
        expected.insert(file.rfind("usr/share/man/", 0) == 0 ? file + ".gz" : file);
    }
    for (const std::string &name : packageNames())
        for (const char *debian : {"/copyright", "/changelog.gz"})
            expected.insert("usr/share/doc/" + name + debian);
    std::set<std::string> packaged;
    for (const auto &[file, package] : owner)
        packaged.insert(file);
    std::string missing, unexpected;
    for (const std::string &file : expected)
        if (!packaged.count(file))
            missing += "  " + file + "\n";
    for (const std::string &file : packaged)
        if (!expected.count(file))
            unexpected += "  " + file + "\n";
    EXPECT_EQ(missing, "") << "installed, but in no package";
    EXPECT_EQ(unexpected, "") << "in a package, but not installed";
}

// The packages depend on what their programs load, as dpkg-shlibdeps
// found it, and on each other at exactly this version.
TEST_F(DebianPackages, DependOnWhatTheirProgramsLoadAndOnEachOther)
{
    ASSERT_EQ(made_.status, 0) << made_.output;
    const std::string library = "libkordoc2 (= " + version + ")";
    const struct {
        std::string package;
        std::vector<std::string> depends;  // each in the Depends field
    } cases[] = {
        {"libkordoc2", {"libc6 (>= ", "libstdc++6 (>= "}},
        {"libkordoc-dev", {library}},
        {"korgen", {library, "libc6 (>= "}},
        {"korvel-composer", {library, "libc6 (>= ", "libqt6widgets6 (>= ", "libqt6pdf6 (>= ", "libjpeg"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.package);
        if (!KORDOC_WITH_COMPOSER && c.package == "korvel-composer")
            continue;
        const CommandResult fields = runCommand("dpkg-deb -f " + shellQuoted(deb_(c.package)) + " Depends Version");
        ASSERT_EQ(fields.status, 0) << fields.output;
        EXPECT_NE(fields.output.find("Version: " + version + "\n"), std::string::npos) << fields.output;
        for (const std::string &depend : c.depends)
            EXPECT_NE(fields.output.find(depend), std::string::npos) << depend << "\n" << fields.output;
    }
    // The library's package tells those built against it what they need.
    const CommandResult shlibs = runCommand("dpkg-deb -I " + shellQuoted(deb_("libkordoc2")) + " shlibs triggers");
    EXPECT_NE(shlibs.output.find("libkordoc 2 libkordoc2 (>= " + version + ")"), std::string::npos) << shlibs.output;
    EXPECT_NE(shlibs.output.find("activate-noawait ldconfig"), std::string::npos) << shlibs.output;
}

TEST_F(DebianPackages, LintianFindsNoErrorAndTheMetadataIsValid)
{
    ASSERT_EQ(made_.status, 0) << made_.output;
    std::string debs;
    for (const std::string &name : packageNames())
        debs += " " + shellQuoted(deb_(name));
    const CommandResult lintian = runCommand("lintian --no-tag-display-limit" + debs);
    std::istringstream lines(lintian.output);
    std::string errors;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("E: ", 0) == 0)
            errors += line + "\n";
    EXPECT_EQ(errors, "") << lintian.output;
    EXPECT_NE(lintian.status, 127) << lintian.output;

    if (!KORDOC_WITH_COMPOSER)
        return;
    // The metadata, its desktop entry and icon as a software centre reads
    // them from the installed tree.
    const CommandResult tree = runCommand("appstreamcli validate-tree --no-net " +
                                          shellQuoted(unpacked("korvel-composer")));
    EXPECT_EQ(tree.status, 0) << tree.output;
    const CommandResult desktop = runCommand(
        "desktop-file-validate " + shellQuoted(unpacked("korvel-composer") + "/usr/share/applications/korvel-composer.desktop"));
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    EXPECT_EQ(desktop.output, "");
}

// korgen from the unpacked files makes a PDF and reports an error with
// the message the library's package holds; its manual page and kordoc.pc
// name /usr, where the packages put the files; the composer starts and
// finds the library beside it.
TEST_F(DebianPackages, TheUnpackedProgramsRunAndNameTheirFolders)
{
    ASSERT_EQ(made_.status, 0) << made_.output;
    const std::string korgen = shellQuoted(root() + "/usr/bin/korgen");
    TempDir run, failing;
    writeFile(run.file("in.sim"), helloSim);
    writeFile(failing.file("in.sim"), failingSim);
    const CommandResult made = runCommand("cd " + shellQuoted(run.path()) + " && " + korgen + " in out");
    EXPECT_EQ(made.status, 0) << made.output;
    ASSERT_EQ(pdfReadersComplaint(run.file("out.pdf")), "");
    EXPECT_NE(pdfText(run.file("out.pdf")).find("Hello"), std::string::npos);
    // The message comes from the library's package.
    const CommandResult failed = runCommand("cd " + shellQuoted(failing.path()) + " && " + korgen + " in out");
    EXPECT_EQ(failed.status, 3) << failed.output;
    EXPECT_NE(failed.output.find("Error 1109\n" + shippedMessage(1109) + "\n"), std::string::npos) << failed.output;

    const CommandResult page = runCommand("zcat " + shellQuoted(root() + "/usr/share/man/man1/korgen.1.gz"));
    EXPECT_NE(page.output.find("/usr/share/korvel"), std::string::npos) << page.output;
    EXPECT_NE(page.output.find("/usr/share/doc/korvel/KORGEN.PDF"), std::string::npos) << page.output;
    EXPECT_EQ(page.output.find(KORDOC_PREFIX + std::string("/share")), std::string::npos) << page.output;
    const std::string pc = readFile(root() + "/usr/" + libdir() + "/pkgconfig/kordoc.pc");
    EXPECT_NE(pc.find("\nprefix=/usr\n"), std::string::npos) << pc;

    if (!KORDOC_WITH_COMPOSER)
        return;
    const CommandResult composer =
        runCommand("cd " + shellQuoted(run.path()) + " && env -u LD_LIBRARY_PATH -u DISPLAY " +
                   shellQuoted(root() + "/usr/bin/kordoc") + " --version");
    EXPECT_EQ(composer.status, 0) << composer.output;
    EXPECT_TRUE(std::regex_match(composer.output, std::regex("Korvel Composer [0-9.]+\n"))) << composer.output;
}

}  // namespace
}  // namespace kordoc::test

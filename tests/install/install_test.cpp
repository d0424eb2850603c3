// SPDX-License-Identifier: Apache-2.0
// The project as a packager and a downstream developer meet it. Each test
// installs this build into a fresh staging folder (DESTDIR) and uses it the
// way a distribution package or a downstream project would: the files it
// holds, programs built against it with CMake and with pkg-config, and the
// installed korgen and library finding their files from another folder,
// also after the whole tree was moved.
#include "installed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace kordoc::test {
namespace {

namespace fs = std::filesystem;

// A folder of the install (an absolute, configured path) as it lies in the
// staging folder, after the prefix was moved to newPrefix (if given).
class Staging {
public:
    Staging()
    {
        const CommandResult r = runCommand("DESTDIR=" + shellQuoted(dest_.path()) + " " + shellQuoted(KORDOC_CMAKE) +
                                           " --install " + shellQuoted(KORDOC_BUILD_DIR));
        installOutput_ = r.output;
        installed_ = r.status == 0;
        prefix_ = dest_.path() + KORDOC_PREFIX;
    }
    bool installed() const { return installed_; }
    const std::string &installOutput() const { return installOutput_; }
    const std::string &dest() const { return dest_.path(); }

    // Where a configured folder lies now.
    std::string folder(const std::string &configured) const
    {
        const std::string prefix = KORDOC_PREFIX;
        if (configured.rfind(prefix, 0) == 0)
            return prefix_ + configured.substr(prefix.size());
        return dest_.path() + configured;
    }
    static bool allBelowPrefix()
    {
        const std::string prefix = std::string(KORDOC_PREFIX) + "/";
        for (const char *d : {KORDOC_BINDIR, KORDOC_LIBDIR, KORDOC_INCLUDEDIR, KORDOC_KORVEL_DATADIR})
            if (std::string(d).rfind(prefix, 0) != 0)
                return false;
        return true;
    }
    // Moves the whole installed tree elsewhere, to a different depth.
    void moveTree()
    {
        const std::string moved = dest_.path() + "/moved/to/another/place";
        fs::create_directories(fs::path(moved).parent_path());
        fs::rename(prefix_, moved);
        prefix_ = moved;
    }

private:
    TempDir dest_;
    std::string prefix_;
    bool installed_ = false;
    std::string installOutput_;
};

// Every file and link of the staging folder, one a line, with the
// configured folders written as placeholders so that the list holds
// whatever prefix and LIBDIR the build was configured with.
std::vector<std::string> installedFiles(const std::string &dest)
{
    const std::vector<std::pair<std::string, std::string>> folders = {
        {KORDOC_DOCDIR, "{DOCDIR}"},         {KORDOC_MANDIR, "{MANDIR}"},   {KORDOC_DATAROOT, "{DATADIR}"},
        {KORDOC_INCLUDEDIR, "{INCLUDEDIR}"}, {KORDOC_LIBDIR, "{LIBDIR}"},   {KORDOC_BINDIR, "{BINDIR}"},
        {KORDOC_LIBEXECDIR, "{LIBEXECDIR}"},
    };
    auto placed = [&](std::string path) {
        for (const auto &[configured, placeholder] : folders)
            if (path.rfind(configured + "/", 0) == 0)
                return placeholder + path.substr(configured.size());
        return path;
    };
    std::vector<std::string> lines;
    for (const auto &entry : fs::recursive_directory_iterator(dest)) {
        if (entry.symlink_status().type() == fs::file_type::directory)
            continue;
        const fs::path installed = "/" / entry.path().lexically_relative(dest);
        std::string path = placed(installed.string());
        const std::string config = std::string("-") + KORDOC_CONFIG + ".cmake";
        if (path.size() > config.size() && path.compare(path.size() - config.size(), config.size(), config) == 0)
            path = path.substr(0, path.size() - config.size()) + "-{CONFIG}.cmake";
        if (entry.is_symlink()) {
            // A relative link by the folder it leads to, which holds
            // whatever LIBDIR the build was configured with.
            const fs::path target = fs::read_symlink(entry.path());
            lines.push_back("link " + path + " -> " +
                            (target.is_absolute() ? target.string()
                                                  : "relative " +
                                                        placed((installed.parent_path() / target).lexically_normal())));
        } else {
            struct stat st;
            ::lstat(entry.path().c_str(), &st);
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
            lines.push_back(std::string(mode) + " " + path);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(InstallLayout, HoldsExactlyTheListedFiles)
{
    // The list describes the whole system; a build without the composer
    // installs only part of it.
    if (!KORDOC_WITH_COMPOSER)
        GTEST_SKIP() << "the composer is not built: the list describes an install with it";
    Staging staging;
    ASSERT_TRUE(staging.installed()) << staging.installOutput();
    const std::vector<std::string> actual = installedFiles(staging.dest());

    const std::string listPath = sourcePath("tests/install/installed-files.txt");
    std::istringstream listed(readFile(listPath));
    std::string header, line;
    std::vector<std::string> expected;
    while (std::getline(listed, line)) {
        if (line.empty() || line[0] == '#')
            header += line + "\n";
        else
            expected.push_back(line);
    }
    if (std::getenv("KORDOC_REGENERATE_GOLDEN")) {
        std::string text = header;
        for (const std::string &l : actual)
            text += l + "\n";
        writeFile(listPath, text);
        GTEST_SKIP() << "regenerated " << listPath;
    }
    std::string missing, unexpected;
    for (const std::string &l : expected)
        if (!std::binary_search(actual.begin(), actual.end(), l))
            missing += "  " + l + "\n";
    for (const std::string &l : actual)
        if (std::find(expected.begin(), expected.end(), l) == expected.end())
            unexpected += "  " + l + "\n";
    EXPECT_TRUE(missing.empty() && unexpected.empty())
        << "not installed:\n"
        << missing << "installed but not listed:\n"
        << unexpected
        << "When the change is intended, regenerate the list:\n"
           "  KORDOC_REGENERATE_GOLDEN=1 ctest --test-dir build -R InstallLayout\n"
           "and review the difference in tests/install/installed-files.txt.";
}

// `cmake --install --prefix DIR` installs elsewhere than configured: the
// files that name the install's folders then name those below DIR, where
// the library, the header, the data and the help now are.
TEST(InstallLayout, FilesThatNameFoldersNameThePrefixInstalledInto)
{
    const std::string prefix = std::string(KORDOC_PREFIX) + "/";
    for (const char *folder : {KORDOC_LIBDIR, KORDOC_MANDIR, KORDOC_KORVEL_DATADIR, KORDOC_DOCDIR})
        if (std::string(folder).rfind(prefix, 0) != 0)
            GTEST_SKIP() << folder << " is configured outside the prefix";
    auto below = [&](const std::string &folder) { return folder.substr(prefix.size()); };
    TempDir elsewhere;
    const CommandResult installed = runCommand(shellQuoted(KORDOC_CMAKE) + " --install " +
                                               shellQuoted(KORDOC_BUILD_DIR) + " --prefix " +
                                               shellQuoted(elsewhere.path()));
    ASSERT_EQ(installed.status, 0) << installed.output;
    const std::string moved = elsewhere.path() + "/";
    const std::string pc = readFile(moved + below(KORDOC_LIBDIR) + "/pkgconfig/kordoc.pc");
    EXPECT_NE(pc.find("\nprefix=" + elsewhere.path() + "\n"), std::string::npos) << pc;
    // The manual page's FILES section.
    const std::string page = readFile(moved + below(KORDOC_MANDIR) + "/man1/korgen.1");
    EXPECT_NE(page.find(".IR " + moved + below(KORDOC_KORVEL_DATADIR) + " ."), std::string::npos) << page;
    EXPECT_NE(page.find(".I " + moved + below(KORDOC_DOCDIR) + "/KORGEN.PDF\n"), std::string::npos) << page;
    EXPECT_EQ(page.find(prefix), std::string::npos) << page;
}

// The README's host, built three ways: inside this build (Kordoc::kordoc as
// the alias of the library target), and against the install, as a
// downstream project does, with CMake's find_package and with pkg-config.
TEST(Downstream, TheReadmeHostBuildsAndRunsAgainstTheLibrary)
{
    Staging staging;
    ASSERT_TRUE(staging.installed()) << staging.installOutput();
    const std::string libdir = staging.folder(KORDOC_LIBDIR);
    const std::string flags = KORDOC_CONSUMER_FLAGS;
    TempDir work;
    const std::string cmakeBuild = work.file("cmake-build");
    const std::string pkgConfig = "PKG_CONFIG_PATH=" + shellQuoted(libdir + "/pkgconfig") +
                                  " PKG_CONFIG_SYSROOT_DIR=" + shellQuoted(staging.dest()) +
                                  " PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 pkg-config";
    struct Case {
        const char *how;
        std::string build;    // the commands that build it; empty when the build tree made it
        std::string program;  // the program that results
        std::string environment;
    };
    const std::vector<Case> cases = {
        {"in this build", "", KORDOC_HELLO, ""},
        {"with find_package(Kordoc 2)",
         shellQuoted(KORDOC_CMAKE) + " -S " + shellQuoted(sourcePath("examples/host")) + " -B " +
             shellQuoted(cmakeBuild) + " -DCMAKE_PREFIX_PATH=" + shellQuoted(staging.folder(KORDOC_PREFIX)) +
             " -DCMAKE_C_COMPILER=" + shellQuoted(KORDOC_C_COMPILER) + " -DCMAKE_C_FLAGS=" + shellQuoted(flags) +
             " -DCMAKE_EXE_LINKER_FLAGS=" + shellQuoted(flags) + " && " + shellQuoted(KORDOC_CMAKE) + " --build " +
             shellQuoted(cmakeBuild),
         cmakeBuild + "/hello", ""},
        {"with pkg-config",
         shellQuoted(KORDOC_C_COMPILER) + " " + flags + " " + shellQuoted(sourcePath("examples/host/hello.c")) +
             " $(" + pkgConfig + " --cflags --libs kordoc) -o " + shellQuoted(work.file("hello")),
         work.file("hello"), "LD_LIBRARY_PATH=" + shellQuoted(libdir) + " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        if (!c.build.empty()) {
            const CommandResult built = runCommand(c.build);
            ASSERT_EQ(built.status, 0) << built.output;
        }
        TempDir run;
        const CommandResult ran = runCommand("cd " + shellQuoted(run.path()) + " && " + c.environment +
                                             shellQuoted(c.program));
        EXPECT_EQ(ran.status, 0) << ran.output;
        EXPECT_EQ(ran.output, "");
        ASSERT_EQ(pdfReadersComplaint(run.file("hello.pdf")), "");
        EXPECT_NE(pdfText(run.file("hello.pdf")).find("Hello from a C host"), std::string::npos);
    }
}

// A downstream project learns the library's licence from the CMake package
// (the imported target's SPDX_LICENSE, and Kordoc_LICENSE) and from
// kordoc.pc, as tools that list a program's parts read them.
TEST(Downstream, TheLicenceComesWithTheCMakePackageAndThePkgConfigFile)
{
    Staging staging;
    ASSERT_TRUE(staging.installed()) << staging.installOutput();
    TempDir project;
    writeFile(project.file("CMakeLists.txt"),
              "cmake_minimum_required(VERSION 3.16)\nproject(licence LANGUAGES NONE)\n"
              "find_package(Kordoc 2 REQUIRED)\n"
              "get_target_property(licence Kordoc::kordoc SPDX_LICENSE)\n"
              "message(STATUS \"target: ${licence}, package: ${Kordoc_LICENSE}\")\n");
    const CommandResult configured =
        runCommand(shellQuoted(KORDOC_CMAKE) + " -S " + shellQuoted(project.path()) + " -B " +
                   shellQuoted(project.file("build")) + " -DCMAKE_PREFIX_PATH=" +
                   shellQuoted(staging.folder(KORDOC_PREFIX)));
    ASSERT_EQ(configured.status, 0) << configured.output;
    EXPECT_NE(configured.output.find("-- target: Apache-2.0, package: Apache-2.0\n"), std::string::npos)
        << configured.output;
    const std::string pc = readFile(staging.folder(KORDOC_LIBDIR) + "/pkgconfig/kordoc.pc");
    EXPECT_NE(pc.find("\nLicense: Apache-2.0\n"), std::string::npos) << pc;
}

// The installed korgen, started from a folder of its own, finds VELMOR.ERR
// and fnt.def in the installed data folder and writes the same bytes as the
// korgen of the build tree; also once the installed tree was moved.
TEST(InstalledKorgen, FindsItsDataFromAnotherFolderAndWritesTheSameBytes)
{
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "the installed tree moved elsewhere" : "installed in place");
        Staging staging;
        ASSERT_TRUE(staging.installed()) << staging.installOutput();
        if (moved) {
            if (!Staging::allBelowPrefix())
                GTEST_SKIP() << "folders configured outside the prefix do not move with it";
            staging.moveTree();
        }
        const std::string korgen = shellQuoted(staging.folder(KORDOC_BINDIR) + "/korgen");
        auto runIn = [](const std::string &folder, const std::string &program, const std::string &sim) {
            writeFile(folder + "/in.sim", sim);
            return runCommand("cd " + shellQuoted(folder) + " && SOURCE_DATE_EPOCH=86400 " + program + " in out");
        };

        TempDir mine, theirs;
        const CommandResult installed = runIn(mine.path(), korgen, helloSim);
        const CommandResult built = runIn(theirs.path(), shellQuoted(KORGEN_BINARY), helloSim);
        ASSERT_EQ(installed.status, 0) << installed.output;
        ASSERT_EQ(built.status, 0) << built.output;
        EXPECT_TRUE(readFile(mine.file("out.pdf")) == readFile(theirs.file("out.pdf")));

        TempDir failing;
        const CommandResult failed = runIn(failing.path(), korgen, failingSim);
        EXPECT_EQ(failed.status, 3) << failed.output;
        EXPECT_NE(failed.output.find("Error 1109\n" + shippedMessage(1109) + "\n"), std::string::npos)
            << failed.output;

        // An empty font definitions file in the data folder replaces the
        // fourteen standard fonts by none.
        writeFile(staging.folder(KORDOC_KORVEL_DATADIR) + "/fnt.def", "");
        TempDir fonts;
        ASSERT_EQ(runIn(fonts.path(), korgen, helloSim).status, 0);
        EXPECT_EQ(readFile(fonts.file("out.pdf")).find("/BaseFont /Helvetica"), std::string::npos);
    }
}

// The installed library finds VELMOR.ERR from its own place (the host's
// folder holds none), and a VELMOR.ERR beside the host comes first.
TEST(InstalledLibrary, FindsItsDataFromItsOwnPlaceAfterTheHostsFolder)
{
    struct Case {
        const char *what;
        bool moved;
        bool besideTheHost;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"installed in place", false, false, shippedMessage(1407)},
        {"the installed tree moved elsewhere", true, false, shippedMessage(1407)},
        {"a VELMOR.ERR beside the host", false, true, "Beside the host"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Staging staging;
        ASSERT_TRUE(staging.installed()) << staging.installOutput();
        if (c.moved) {
            if (!Staging::allBelowPrefix())
                GTEST_SKIP() << "folders configured outside the prefix do not move with it";
            staging.moveTree();
        }
        const std::string libdir = staging.folder(KORDOC_LIBDIR);
        TempDir host;
        const CommandResult built = runCommand(
            shellQuoted(KORDOC_C_COMPILER) + " " + KORDOC_CONSUMER_FLAGS + " " +
            shellQuoted(sourcePath("tests/install/lookup_host.c")) + " -I" +
            shellQuoted(staging.folder(KORDOC_INCLUDEDIR)) + " -L" + shellQuoted(libdir) + " -lkordoc -o " +
            shellQuoted(host.file("host")));
        ASSERT_EQ(built.status, 0) << built.output;
        if (c.besideTheHost)
            writeFile(host.file("VELMOR.ERR"), "1407 | Beside the host | here\n");
        TempDir elsewhere;
        const CommandResult ran = runCommand("cd " + shellQuoted(elsewhere.path()) + " && LD_LIBRARY_PATH=" +
                                             shellQuoted(libdir) + " " + shellQuoted(host.file("host")));
        ASSERT_EQ(ran.status, 0) << ran.output;
        EXPECT_EQ(ran.output.rfind("Error 1407\n" + c.message + "\n", 0), 0u) << ran.output;
    }
}

// The programs and libraries (ELF executables and shared objects) below a
// folder, each with the entries of its RPATH and RUNPATH.
std::vector<std::pair<std::string, std::vector<std::string>>> elfSearchPaths(const std::string &folder)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> found;
    // Other tests write and remove files in the build tree meanwhile.
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || it->is_symlink(error))
            continue;
        const std::string path = it->path().string();
        char header[18] = {};
        if (FILE *f = std::fopen(path.c_str(), "rb")) {
            const std::size_t got = std::fread(header, 1, sizeof header, f);
            std::fclose(f);
            if (got < sizeof header)
                continue;
        }
        // ELF, and of type executable (2) or shared object (3), little-endian.
        if (std::string(header, 4) != "\x7f" "ELF" || header[17] != 0 || (header[16] != 2 && header[16] != 3))
            continue;
        const CommandResult dynamic = runCommand("readelf -d " + shellQuoted(path));
        std::vector<std::string> entries;
        std::istringstream lines(dynamic.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("(RPATH)") == std::string::npos && line.find("(RUNPATH)") == std::string::npos)
                continue;
            const std::size_t open = line.find('['), close = line.rfind(']');
            std::string list = line.substr(open + 1, close - open - 1);
            // An empty list is one empty entry, as the loader reads it.
            std::size_t start = 0;
            for (std::size_t colon; (colon = list.find(':', start)) != std::string::npos; start = colon + 1)
                entries.push_back(list.substr(start, colon - start));
            entries.push_back(list.substr(start));
        }
        found.emplace_back(path, entries);
    }
    return found;
}

// An entry that the loader takes from the current folder: an empty one, or
// one that is neither absolute nor starts from the program's own folder.
bool searchesTheCurrentFolder(const std::string &entry)
{
    return entry.empty() ||
           (entry[0] != '/' && entry.rfind("$ORIGIN", 0) != 0 && entry.rfind("${ORIGIN}", 0) != 0);
}

// A program that searches the current folder for its libraries loads a
// library planted in whatever folder it is started from (for the composer,
// the folder of the sim it opens).
TEST(ElfSearchPaths, NoProgramOrLibrarySearchesTheCurrentFolder)
{
    Staging staging;
    ASSERT_TRUE(staging.installed()) << staging.installOutput();
    struct Tree {
        const char *what;
        std::string folder;
        std::vector<std::string> programs;  // found among the files, so that the scan saw them
    };
    std::vector<Tree> trees = {
        {"the build tree", KORDOC_BUILD_DIR, {std::string(KORDOC_BUILD_DIR) + "/bin/korgen"}},
        {"an install", staging.dest(), {staging.folder(KORDOC_BINDIR) + "/korgen"}},
    };
    if (KORDOC_WITH_COMPOSER) {
        trees[0].programs.push_back(std::string(KORDOC_BUILD_DIR) + "/bin/kordoc");
        trees[1].programs.push_back(staging.folder(KORDOC_BINDIR) + "/kordoc");
    }
    for (const Tree &tree : trees) {
        SCOPED_TRACE(tree.what);
        const auto files = elfSearchPaths(tree.folder);
        std::string offenders;
        for (const auto &[path, entries] : files) {
            std::string shown;
            bool bad = false;
            for (const std::string &entry : entries) {
                shown += (shown.empty() ? "" : ":") + entry;
                bad = bad || searchesTheCurrentFolder(entry);
            }
            if (bad)
                offenders += "  " + path + ": [" + shown + "]\n";
        }
        EXPECT_EQ(offenders, "") << "search the current folder for libraries";
        for (const std::string &program : tree.programs)
            EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const auto &f) { return f.first == program; }))
                << program << " was not among the files read";
    }
}

// A packager's configure: korgen and the library alone, without the tests,
// must not need GoogleTest, and the prefix /usr gives Debian's multiarch
// library folder, which kordoc.pc names.
TEST(Configure, WithoutTestsNeedsNoGoogleTestAndFollowsMultiarch)
{
    TempDir build;
    const CommandResult configured =
        runCommand(shellQuoted(KORDOC_CMAKE) + " -S " + shellQuoted(sourcePath("")) + " -B " +
                   shellQuoted(build.path()) + " -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON" +
                   " -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_C_COMPILER=" + shellQuoted(KORDOC_C_COMPILER) +
                   " -DCMAKE_CXX_COMPILER=" + shellQuoted(KORDOC_CXX_COMPILER));
    ASSERT_EQ(configured.status, 0) << configured.output;
    const std::string pc = readFile(build.file("package/kordoc.pc"));
    const CommandResult multiarch = runCommand(shellQuoted(KORDOC_C_COMPILER) + " -print-multiarch");
    std::string arch = multiarch.output.substr(0, multiarch.output.find('\n'));
    if (multiarch.status != 0 || arch.empty() || !exists("/etc/debian_version"))
        arch.clear();
    EXPECT_NE(pc.find("libdir=${prefix}/lib" + (arch.empty() ? "" : "/" + arch) + "\n"), std::string::npos) << pc;
    EXPECT_NE(pc.find("\nprefix=/usr\n"), std::string::npos) << pc;

    // The installed library finds the data folder /usr/share/korvel from
    // its own folder.
    const std::string paths = readFile(build.file("generated/sim/installpaths.h"));
    EXPECT_NE(paths.find(std::string("KORDOC_LIBDIR_TO_DATA \"") + (arch.empty() ? "" : "../") + "../share/korvel\""),
              std::string::npos)
        << paths;
    EXPECT_NE(paths.find("KORDOC_BINDIR_TO_DATA \"../share/korvel\""), std::string::npos) << paths;
    EXPECT_NE(paths.find("KORDOC_DATADIR \"/usr/share/korvel\""), std::string::npos) << paths;
}

}  // namespace
}  // namespace kordoc::test

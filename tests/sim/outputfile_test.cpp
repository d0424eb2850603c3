// SPDX-License-Identifier: Apache-2.0
// How the files the engine writes come into being, sims and PDFs alike:
// the umask applies without being touched, a replaced file keeps its
// permission bits, owner and group, names at the file system's length limit
// work, and nothing is left beside the file. Each case runs with unnamed
// files, again where they are refused (a seam in open()), and again where
// hard links and renames that refuse to replace are refused too, as on FAT.
#include "pdf/produce.h"
#include "sim/errors.h"
#include "sim/outputfile.h"
#include "sim/reader.h"
#include "sim/session.h"
#include "support/interpose.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kordoc;
using kordoc::test::TempDir;

namespace {

// What the file system under a case can do.
struct FileSystem {
    const char *what;
    bool unnamed;  // unnamed files (O_TMPFILE)
    bool links;    // hard links and renames that refuse to replace
};
const FileSystem fileSystems[] = {
    {"unnamed", true, true},
    {"named temporary", false, true},
    {"named temporary, no hard links", false, false},
};

// The seams refuse what the file system cannot do, for the object's lifetime.
class Refusals {
public:
    explicit Refusals(const FileSystem &fs)
    {
        kordoc_refuse_unnamed_files = !fs.unnamed;
        kordoc_refuse_links = !fs.links;
    }
    ~Refusals()
    {
        kordoc_refuse_unnamed_files = 0;
        kordoc_refuse_links = 0;
    }
};

class Umask {
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }

private:
    mode_t previous_;
};

struct Writer {
    const char *what;
    std::function<void(const std::string &path)> write;  // throws or fails the test when the file is not written
    std::string start;                                     // how the file begins
};

const Writer writers[] = {
    {"sim",
     [](const std::string &path) {
         sim::Session session{sim::DataFiles{}};
         session.setReporter([](const std::string &message) { ADD_FAILURE() << message; });
         session.push("catalog(\"/PageMode /UseOutlines\")");
         session.save(path);
     },
     "catalog("},
    {"PDF",
     [](const std::string &path) {
         sim::Document doc;
         doc.append(sim::PageFact{});
         pdf::ProduceOptions options;
         options.creationTime = 0;
         pdf::producefile(doc, path, options);
     },
     "%PDF-1.2"},
};

std::vector<std::string> folderEntries(const std::string &path)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(path))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat statOf(const std::string &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

}  // namespace

TEST(OutputFile, NewFilesTakeTheUmaskWhichStaysUntouched)
{
    for (const FileSystem &fs : fileSystems)
        for (const Writer &w : writers)
            for (mode_t mask : {022, 077, 027, 0}) {
                SCOPED_TRACE(std::string(w.what) + ", " + fs.what + ", umask 0" +
                             std::to_string(mask >> 6) + std::to_string((mask >> 3) & 7) + std::to_string(mask & 7));
                TempDir dir;
                Refusals refusals(fs);
                Umask umask(mask);
                const unsigned long calls = kordoc_umask_calls();
                w.write(dir.file("new"));
                EXPECT_EQ(kordoc_umask_calls(), calls) << "creating a file changed the process's umask";
                EXPECT_EQ(statOf(dir.file("new")).st_mode & 07777, 0666 & ~mask);
                EXPECT_EQ(test::readFile(dir.file("new")).rfind(w.start, 0), 0u);
                EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"new"});
            }
}

// Files another thread of the host creates while the engine writes keep
// the umask too: the engine never sets it, not even for a moment.
TEST(OutputFile, FilesOfAnotherThreadKeepTheUmask)
{
    for (const FileSystem &fs : fileSystems) {
        SCOPED_TRACE(fs.what);
        TempDir dir;
        Refusals refusals(fs);
        Umask umask(022);
        std::atomic<bool> done{false};
        std::atomic<int> created{0}, wrong{0};
        std::thread other([&] {
            const std::string name = dir.file("other");
            while (!done) {
                const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
                if (fd < 0)
                    continue;
                struct stat st {};
                if (::fstat(fd, &st) != 0 || (st.st_mode & 0777) != 0644)
                    ++wrong;
                ::close(fd);
                ::unlink(name.c_str());
                ++created;
            }
        });
        const unsigned long calls = kordoc_umask_calls();
        for (int i = 0; i < 60; ++i)
            writers[i % 2].write(dir.file(i % 2 ? "out.pdf" : "out.sim"));
        done = true;
        other.join();
        EXPECT_EQ(kordoc_umask_calls(), calls);
        EXPECT_GT(created, 0);
        EXPECT_EQ(wrong, 0) << "of " << created << " files";
        EXPECT_EQ(statOf(dir.file("out.pdf")).st_mode & 0777, 0644u);
        EXPECT_EQ(statOf(dir.file("out.sim")).st_mode & 0777, 0644u);
    }
}

TEST(OutputFile, AReplacedFileKeepsItsModeOwnerAndGroup)
{
    struct Case {
        mode_t mode;
        bool otherOwner;  // owned by user and group 65534 (needs root)
    };
    const Case cases[] = {{0600, false}, {0640, false}, {0444, false}, {0600, true}, {0604, true}};
    for (const FileSystem &fs : fileSystems)
        for (const Writer &w : writers)
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(w.what) + ", " + fs.what + ", mode " +
                             std::to_string(c.mode) + (c.otherOwner ? ", owned by 65534" : ""));
                if (c.otherOwner && ::geteuid() != 0)
                    continue;
                TempDir dir;
                Refusals refusals(fs);
                Umask umask(022);
                const std::string path = dir.file("old");
                test::writeFile(path, "old bytes");
                ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
                if (c.otherOwner) {
                    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
                }
                const struct stat before = statOf(path);
                w.write(path);
                const struct stat after = statOf(path);
                EXPECT_NE(after.st_ino, before.st_ino) << "the file was not replaced";
                EXPECT_EQ(after.st_mode & 07777, c.mode);
                EXPECT_EQ(after.st_uid, before.st_uid);
                EXPECT_EQ(after.st_gid, before.st_gid);
                EXPECT_EQ(test::readFile(path).rfind(w.start, 0), 0u);
                EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"old"});
            }
}

// The set-user-ID bit of a replaced file is not carried over to the new
// content.
TEST(OutputFile, WhatIsNotCarriedOver)
{
    for (const FileSystem &fs : fileSystems) {
        SCOPED_TRACE(fs.what);
        TempDir dir;
        Refusals refusals(fs);
        Umask umask(022);
        const std::string path = dir.file("old");
        test::writeFile(path, "old bytes");
        ASSERT_EQ(::chmod(path.c_str(), 04755), 0);
        writers[1].write(path);
        EXPECT_EQ(statOf(path).st_mode & 07777, 0755u);
    }
}

namespace {

bool isLink(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string linkText(const std::string &path)
{
    std::error_code error;
    return std::filesystem::read_symlink(path, error).string();
}

// Runs `body` in a child process as user and group 65534, where file
// permissions apply; returns its exit status.
int asNobody(const std::function<int()> &body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A name that is a symbolic link stands for the file the link names, as an
// editor's save has it: that file gets the new content (and keeps its mode),
// in its own folder, and every link of a chain stays a link.
TEST(OutputFile, SavingThroughSymbolicLinks)
{
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> links;  // name -> what it names, made in order
        std::string saved;                                       // the name written to
        std::string real;                                        // the file that must get the content
    };
    const std::vector<Case> cases = {
        {"a link beside its file", {{"link.sim", "real.sim"}}, "link.sim", "real.sim"},
        {"a chain through another folder",
         {{"a.sim", "sub/b.sim"}, {"sub/b.sim", "../other/real.sim"}},
         "a.sim",
         "other/real.sim"},
        {"an absolute link", {{"abs.sim", "@/other/real.sim"}}, "abs.sim", "other/real.sim"},
        {"a link to a file that does not exist yet", {{"new.sim", "other/made.sim"}}, "new.sim", "other/made.sim"},
    };
    for (const FileSystem &fs : fileSystems)
        for (const Writer &w : writers)
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(w.what) + ", " + fs.what + ", " + c.what);
                TempDir dir;
                Refusals refusals(fs);
                Umask umask(022);
                std::filesystem::create_directories(dir.file("sub"));
                std::filesystem::create_directories(dir.file("other"));
                test::writeFile(dir.file("other/real.sim"), "old bytes");
                ASSERT_EQ(::chmod(dir.file("other/real.sim").c_str(), 0600), 0);
                test::writeFile(dir.file("real.sim"), "old bytes");
                for (const auto &[name, to] : c.links) {
                    const std::string target = to[0] == '@' ? dir.path() + to.substr(1) : to;
                    ASSERT_EQ(::symlink(target.c_str(), dir.file(name).c_str()), 0) << name;
                }
                std::map<std::string, std::string> before;
                for (const auto &[name, to] : c.links)
                    before[name] = linkText(dir.file(name));
                // Afterwards the folders hold what they held, and the file
                // the link names.
                std::map<std::string, std::set<std::string>> expected;
                for (const char *folder : {"", "sub", "other"})
                    for (const std::string &name : folderEntries(dir.file(folder)))
                        expected[folder].insert(name);
                const std::size_t slash = c.real.find('/');
                if (slash == std::string::npos)
                    expected[""].insert(c.real);
                else
                    expected[c.real.substr(0, slash)].insert(c.real.substr(slash + 1));

                w.write(dir.file(c.saved));

                EXPECT_EQ(test::readFile(dir.file(c.real)).rfind(w.start, 0), 0u) << "the file the link names";
                for (const auto &[name, to] : c.links) {
                    EXPECT_TRUE(isLink(dir.file(name))) << name << " is no longer a link";
                    EXPECT_EQ(linkText(dir.file(name)), before[name]) << name;
                }
                if (c.real == "other/real.sim") {
                    EXPECT_EQ(statOf(dir.file(c.real)).st_mode & 0777, 0600u) << "the mode stays";
                }
                for (const char *folder : {"", "sub", "other"}) {
                    const std::vector<std::string> after = folderEntries(dir.file(folder));
                    EXPECT_EQ(std::set<std::string>(after.begin(), after.end()), expected[folder])
                        << "folder \"" << folder << "\"";
                }
            }
}

// A link that cannot be written through fails with a clear error and
// leaves everything as it was: a loop, a folder that does not exist, a
// folder the user may not write.
TEST(OutputFile, LinksThatCannotBeWrittenThrough)
{
    for (const FileSystem &fs : fileSystems) {
        SCOPED_TRACE(fs.what);
        TempDir dir;
        Refusals refusals(fs);
        ASSERT_EQ(::symlink("loop2", dir.file("loop1").c_str()), 0);
        ASSERT_EQ(::symlink("loop1", dir.file("loop2").c_str()), 0);
        ASSERT_EQ(::symlink("no/such/folder/x.sim", dir.file("nowhere").c_str()), 0);
        const std::pair<const char *, const char *> links[] = {
            {"loop1", "loop1: Too many levels of symbolic links"},
            {"nowhere", "/no/such/folder/x.sim): No such file or directory"},
        };
        for (const auto &[name, detail] : links) {
            try {
                sim::OutputFile file(dir.file(name));
                ADD_FAILURE() << name << ": no error";
            } catch (const EngineError &e) {
                EXPECT_EQ(e.code(), errc::OutputCreate) << name;
                EXPECT_NE(e.detail().find(detail), std::string::npos) << e.detail();
            }
            EXPECT_TRUE(isLink(dir.file(name))) << name;
        }
        const std::vector<std::string> entries = {"loop1", "loop2", "nowhere"};
        EXPECT_EQ(folderEntries(dir.path()), entries);

        // The link is writable by all, its file's folder only by root.
        std::filesystem::create_directories(dir.file("locked"));
        test::writeFile(dir.file("locked/real.sim"), "the user's work");
        ASSERT_EQ(::chmod(dir.file("locked/real.sim").c_str(), 0666), 0);
        ASSERT_EQ(::chmod(dir.file("locked").c_str(), 0755), 0);
        ASSERT_EQ(::symlink("locked/real.sim", dir.file("open.sim").c_str()), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        if (::geteuid() != 0)
            continue;
        const int status = asNobody([&] {
            sim::Session session{sim::DataFiles{}};
            std::string message;
            session.setReporter([&message](const std::string &m) { message = m; });
            session.push("catalog(\"/PageMode /UseOutlines\")");
            session.save(dir.file("open.sim"));
            return session.errorCount() == 1 && message.find("was NOT saved") != std::string::npos ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "the save was not refused with a message";
        EXPECT_EQ(test::readFile(dir.file("locked/real.sim")), "the user's work");
        EXPECT_TRUE(isLink(dir.file("open.sim")));
        EXPECT_EQ(folderEntries(dir.file("locked")), std::vector<std::string>{"real.sim"});
    }
}


TEST(OutputFile, NamesAtTheLengthLimit)
{
    for (const FileSystem &fs : fileSystems)
        for (const Writer &w : writers)
            for (std::size_t length : {254, 255}) {
                SCOPED_TRACE(std::string(w.what) + ", " + fs.what + ", " +
                             std::to_string(length) + " characters");
                TempDir dir;
                Refusals refusals(fs);
                const std::string name(length, 'n');
                w.write(dir.file(name));
                EXPECT_EQ(test::readFile(dir.file(name)).rfind(w.start, 0), 0u);
                w.write(dir.file(name));  // replacing it
                EXPECT_EQ(test::readFile(dir.file(name)).rfind(w.start, 0), 0u);
                EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{name});
            }
}

// The generator's way: an existing file is never overwritten, even one that
// appears while the new file is written.
TEST(OutputFile, KeepingAnExistingFile)
{
    for (const FileSystem &fs : fileSystems) {
        SCOPED_TRACE(fs.what);
        TempDir dir;
        Refusals refusals(fs);
        const std::string path = dir.file("out.pdf");
        sim::OutputFile file(path);
        file.write("new", 3);
        test::writeFile(path, "appeared meanwhile");
        try {
            file.commit(sim::OutputFile::Existing::Keep);
            ADD_FAILURE() << "no error";
        } catch (const EngineError &e) {
            EXPECT_EQ(e.code(), errc::OutputCreate);
            EXPECT_NE(e.detail().find("File exists"), std::string::npos) << e.detail();
        }
        EXPECT_EQ(test::readFile(path), "appeared meanwhile");
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"out.pdf"});
    }
}

// A file that is dropped before it is complete leaves nothing, whatever
// name it was meant to have.
TEST(OutputFile, AnUncommittedFileLeavesNothing)
{
    const char *names[] = {"out.pdf", "x", "a name of some length.pdf"};
    for (const FileSystem &fs : fileSystems)
        for (const char *name : names) {
            SCOPED_TRACE(std::string(name) + ", " + fs.what);
            TempDir dir;
            Refusals refusals(fs);
            static std::vector<std::string> watched;
            watched.clear();
            {
                sim::OutputFile file(dir.file(name), [](const char *path) { watched.push_back(path ? path : ""); });
                file.write("partial", 7);
                EXPECT_EQ(folderEntries(dir.path()).size(), fs.unnamed ? 0u : 1u);
            }
            EXPECT_TRUE(folderEntries(dir.path()).empty());
            // Where a named temporary was used, the watch saw it come and go.
            if (!fs.unnamed) {
                ASSERT_EQ(watched.size(), 2u);
                EXPECT_EQ(watched[0].rfind(dir.path() + "/", 0), 0u) << watched[0];
                EXPECT_EQ(watched[1], "");
            } else {
                EXPECT_TRUE(watched.empty());
            }
        }
}

// How the files the engine writes come into being, sims and PDFs alike:
// the umask applies without being touched, a replaced file keeps its
// permission bits, owner and group, names at the file system's length limit
// work, and nothing is left beside the file. Each case runs with unnamed
// files and again where they are refused (a seam in open()).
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
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kordoc;
using kordoc::test::TempDir;

namespace {

// Unnamed files refused for the object's lifetime, when asked.
class UnnamedFiles {
public:
    explicit UnnamedFiles(bool refused) { kordoc_refuse_unnamed_files = refused; }
    ~UnnamedFiles() { kordoc_refuse_unnamed_files = 0; }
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
    for (bool refused : {false, true})
        for (const Writer &w : writers)
            for (mode_t mask : {022, 077, 027, 0}) {
                SCOPED_TRACE(std::string(w.what) + (refused ? ", named temporary" : "") + ", umask 0" +
                             std::to_string(mask >> 6) + std::to_string((mask >> 3) & 7) + std::to_string(mask & 7));
                TempDir dir;
                UnnamedFiles unnamed(refused);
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
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "named temporary" : "unnamed");
        TempDir dir;
        UnnamedFiles unnamed(refused);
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
    for (bool refused : {false, true})
        for (const Writer &w : writers)
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(w.what) + (refused ? ", named temporary" : "") + ", mode " +
                             std::to_string(c.mode) + (c.otherOwner ? ", owned by 65534" : ""));
                if (c.otherOwner && ::geteuid() != 0)
                    continue;
                TempDir dir;
                UnnamedFiles unnamed(refused);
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
// content, and a file in the way that is not a regular file stays.
TEST(OutputFile, WhatIsNotCarriedOver)
{
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "named temporary" : "unnamed");
        TempDir dir;
        UnnamedFiles unnamed(refused);
        Umask umask(022);
        const std::string path = dir.file("old");
        test::writeFile(path, "old bytes");
        ASSERT_EQ(::chmod(path.c_str(), 04755), 0);
        writers[1].write(path);
        EXPECT_EQ(statOf(path).st_mode & 07777, 0755u);

        ASSERT_EQ(::symlink("old", dir.file("link").c_str()), 0);
        writers[0].write(dir.file("link"));
        EXPECT_EQ(statOf(dir.file("link")).st_mode & 0777, 0644u) << "a link is replaced by a new file";
        EXPECT_EQ(test::readFile(path).rfind("%PDF-1.2", 0), 0u) << "the file the link named stays";
    }
}

TEST(OutputFile, NamesAtTheLengthLimit)
{
    for (bool refused : {false, true})
        for (const Writer &w : writers)
            for (std::size_t length : {254, 255}) {
                SCOPED_TRACE(std::string(w.what) + (refused ? ", named temporary" : "") + ", " +
                             std::to_string(length) + " characters");
                TempDir dir;
                UnnamedFiles unnamed(refused);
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
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "named temporary" : "unnamed");
        TempDir dir;
        UnnamedFiles unnamed(refused);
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
    for (bool refused : {false, true})
        for (const char *name : names) {
            SCOPED_TRACE(std::string(name) + (refused ? ", named temporary" : ""));
            TempDir dir;
            UnnamedFiles unnamed(refused);
            static std::vector<std::string> watched;
            watched.clear();
            {
                sim::OutputFile file(dir.file(name), [](const char *path) { watched.push_back(path ? path : ""); });
                file.write("partial", 7);
                EXPECT_EQ(folderEntries(dir.path()).size(), refused ? 1u : 0u);
            }
            EXPECT_TRUE(folderEntries(dir.path()).empty());
            // Where a named temporary was used, the watch saw it come and go.
            if (refused) {
                ASSERT_EQ(watched.size(), 2u);
                EXPECT_EQ(watched[0].rfind(dir.path() + "/", 0), 0u) << watched[0];
                EXPECT_EQ(watched[1], "");
            } else {
                EXPECT_TRUE(watched.empty());
            }
        }
}

// SPDX-License-Identifier: Apache-2.0
// How korgen's output file comes into being, seen from outside: a run that
// is stopped by a signal leaves the folder as it was, on file systems with
// unnamed files and (through a seam that refuses them) without; an output
// name at the file system's length limit works either way.
#include "korgen_process.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>

namespace kordoc::test {
namespace {

namespace fs = std::filesystem;

// Every file of a folder with its size and a hash of its bytes: the files
// here are megabytes long, too long to show when they differ.
std::map<std::string, std::pair<std::size_t, std::size_t>> folderContent(const std::string &folder)
{
    std::map<std::string, std::pair<std::size_t, std::size_t>> files;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string bytes = readFile(entry.path().string());
        files[entry.path().filename().string()] = {bytes.size(), std::hash<std::string>()(bytes)};
    }
    return files;
}

// A text of 150,000 pieces: a run long enough to be stopped while it
// writes the PDF (a second or so), from a sim of a few megabytes.
void writeLongRun(const TempDir &dir)
{
    std::string flow;
    for (int i = 0; i < 150000; ++i)
        flow += "Page $p of the flow\n<page>\n";
    flow += "End\n";
    writeFile(dir.file("flow.txt"), flow);
    writeFile(dir.file("in.sim"), "snippet(1,0,[0,0,6,9],[1,0,0,1,1,1],\"flow.txt\")\napage([paper(0,0,8.5,11)],[1])\n");
}

// Production has written some objects once their marks are out: korgen
// prints them as it writes.
bool writing(const std::string &output)
{
    const std::size_t read = output.find("has been read\n");
    return read != std::string::npos && output.size() > read + 16384;
}

TEST(KorgenOutputFile, ARunStoppedBySignalLeavesTheFolderAsItWas)
{
    struct Case {
        const char *what;
        int signal;
        bool refuseUnnamed;
        bool refuseLinks = false;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGKILL", SIGKILL, false},
        {"SIGINT", SIGINT, false},
        {"SIGTERM, named temporary", SIGTERM, true},
        {"SIGINT, named temporary", SIGINT, true},
        {"SIGHUP, named temporary", SIGHUP, true},
        {"SIGTERM, named temporary, no hard links", SIGTERM, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeLongRun(dir);
        const auto before = folderContent(dir.path());
        KorgenOptions options;
        options.refuseUnnamedFiles = c.refuseUnnamed;
        options.refuseLinks = c.refuseLinks;
        KorgenProcess korgen(dir.path(), {"in", "out"}, options);
        ASSERT_TRUE(korgen.readUntil(writing)) << "production never started";
        // While it runs, an unnamed output file is not in the folder at all;
        // a named temporary is.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir.path()))
            ++entries;
        EXPECT_EQ(entries, before.size() + (c.refuseUnnamed ? 1 : 0));
        korgen.signal(c.signal);
        const KorgenRun run = korgen.finish();
        ASSERT_EQ(run.signal, c.signal) << "korgen was not stopped by the signal: status " << run.status;
        EXPECT_EQ(folderContent(dir.path()), before);
    }
}

TEST(KorgenOutputFile, ACompleteRunLeavesOnlyThePdf)
{
    const std::string longName(250, 'n');  // 254 characters with ".pdf"
    struct Case {
        const char *what;
        std::string outfile;
        bool refuseUnnamed;
        bool refuseLinks = false;
    };
    const Case cases[] = {
        {"short name", "out", false},
        {"short name, named temporary", "out", true},
        {"short name, named temporary, no hard links", "out", true, true},
        {"name of one character, no hard links", "o", true, true},
        {"name of 254 characters", longName, false},
        {"name of 254 characters, named temporary", longName, true},
        {"name of 254 characters, named temporary, no hard links", longName, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string sim = "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"Hello\")\napage([paper(0,0,8.5,11)],[1])\n";
        writeFile(dir.file("in.sim"), sim);
        KorgenOptions options;
        options.refuseUnnamedFiles = c.refuseUnnamed;
        options.refuseLinks = c.refuseLinks;
        const KorgenRun run = runKorgen(dir.path(), {"in", c.outfile}, options);
        EXPECT_EQ(run.status, 0) << run.output;
        const auto files = folderContent(dir.path());
        EXPECT_EQ(files.size(), 2u) << "only the sim and the PDF may be there";
        EXPECT_TRUE(files.count(c.outfile + ".pdf"));
        EXPECT_EQ(pdfReadersComplaint(dir.file(c.outfile + ".pdf")), "");
    }
}

// A FAT file system through FUSE: neither unnamed files nor hard links nor
// renames that refuse to replace. Mounted for the object's lifetime, when
// this machine can.
class FatMount {
public:
    explicit FatMount(const std::string &size)
    {
        if (::geteuid() != 0 || !exists("/dev/fuse") || runCommand("command -v fusefat mkfs.vfat").status != 0) {
            why_ = "needs root, /dev/fuse, fusefat and mkfs.vfat";
            return;
        }
        fs::create_directories(point());
        const CommandResult made = runCommand("truncate -s " + size + " " + shellQuoted(image()) +
                                              " && mkfs.vfat " + shellQuoted(image()));
        const CommandResult mounted =
            made.status == 0 ? runCommand("fusefat -o rw+ " + shellQuoted(image()) + " " + shellQuoted(point()))
                             : made;
        if (mounted.status != 0 || runCommand("mountpoint -q " + shellQuoted(point())).status != 0)
            why_ = "FAT through FUSE cannot be mounted here: " + mounted.output;
    }
    ~FatMount()
    {
        if (why_.empty() && runCommand("fusermount -u " + shellQuoted(point())).status != 0)
            runCommand("fusermount -u -z " + shellQuoted(point()));
    }
    FatMount(const FatMount &) = delete;
    FatMount &operator=(const FatMount &) = delete;
    // Empty when mounted, otherwise why not.
    const std::string &whyNot() const { return why_; }
    std::string point() const { return dir_.file("fat"); }
    std::string file(const std::string &name) const { return point() + "/" + name; }

private:
    std::string image() const { return dir_.file("fat.img"); }
    TempDir dir_;
    std::string why_;
};

TEST(KorgenOutputFile, OnAFatFileSystem)
{
    FatMount fat("16M");
    if (!fat.whyNot().empty())
        GTEST_SKIP() << fat.whyNot();
    writeFile(fat.file("in.sim"), "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"Hello\")\napage([paper(0,0,8.5,11)],[1])\n");
    const KorgenRun run = runKorgen(fat.point(), {"in", "out"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(pdfReadersComplaint(fat.file("out.pdf")), "");
    const std::string pdf = readFile(fat.file("out.pdf"));
    EXPECT_EQ(folderContent(fat.point()).size(), 2u) << "only the sim and the PDF may be there";

    // The PDF is never overwritten, not even by korgen itself.
    TempDir errors;
    KorgenOptions options;
    options.errorFile = errors.file("stderr");
    const KorgenRun again = runKorgen(fat.point(), {"in", "out"}, options);
    EXPECT_EQ(again.status, 2) << again.output;
    EXPECT_EQ(readFile(errors.file("stderr")), "korgen: out.pdf exists; korgen never overwrites a file\n");
    EXPECT_EQ(readFile(fat.file("out.pdf")), pdf);
}

// A disk that fills up, on FAT and elsewhere, leaves neither a part of the
// PDF nor a temporary file.
TEST(KorgenOutputFile, AFullFatDiskLeavesNothing)
{
    FatMount fat("2M");
    if (!fat.whyNot().empty())
        GTEST_SKIP() << fat.whyNot();
    TempDir dir;
    writeLongRun(dir);
    const KorgenRun run = runKorgen(dir.path(), {"in", fat.file("out")});
    EXPECT_EQ(run.status, 4) << run.output;
    EXPECT_NE(run.output.find("Error 2102"), std::string::npos) << run.output;
    EXPECT_TRUE(folderContent(fat.point()).empty());
}

}  // namespace
}  // namespace kordoc::test

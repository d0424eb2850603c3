// SPDX-License-Identifier: Apache-2.0
// Streams left in the sim file (the generator's way of reading) make the
// PDF that streams held in memory make, and a sim file that changes before
// they are read again stops the run.
#include "sim/autopages.h"
#include "sim/errors.h"
#include "sim/factreader.h"
#include "pdftest.h"
#include "pdftest_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <fstream>

using namespace kordoc;
using namespace kordoc::pdftest;

namespace {

// A line of text per page, long enough that its stream stays in the file.
std::string longText(int n)
{
    std::string text;
    for (int line = 0; line < 8; ++line)
        text += "line " + std::to_string(line) + " of text " + std::to_string(n) + " (with parentheses) \\\\ \\\"7\\n";
    return text;
}

// Pages with long streams holding statements, escapes and a passage;
// `splitOne` adds a stream cut into two pages, so that automatic pages
// rewrite the table; `shuffled` numbers the snippets out of order, so that
// renumbering forgets what the reader found in the streams.
std::string simText(bool splitOne, bool shuffled)
{
    std::string sim = "defaults([paper(0,0,8.5,11)])\n";
    std::string pages;
    for (int n = 1; n <= 40; ++n) {
        const int id = shuffled ? 41 - n : n;
        std::string stream = longText(n) + "link([0,0,1,0.5],\\\"\\\",go(" + std::to_string(1 + n % 3) +
                             ",\\\"\\\"))\\n  usefont(2,12)\\nsome pdf(\\\"0.5 g\\\") grey\\n";
        if (n % 5 == 0)
            stream += "textannotation([0,0,1,1],\\\"/Open true\\\",\\\"note " + std::to_string(n) + "\\\")\\n";
        if (splitOne && n == 7)
            stream += "<page>\\n" + longText(100) + "page $p\\n";
        if (n == 9)
            stream += "pdf(\\\"2 w \\\")";  // last, without a line feed
        if (splitOne && n == 11)  // set in its box, flowing onto a page more
            stream = "wrap(justify, flow)\\n" + stream + longText(11) + longText(11) + longText(11) + longText(11);
        sim += "snippet(" + std::to_string(id) + ",0,[0,0,7.5,5],[1,0,0,1,0.5,0.5],\"" + stream + "\")\n";
        pages += "apage([],[" + std::to_string(id) + "])\n";
    }
    sim += "snippet(41,0,[0,0,1,1],[1,0,0,1,1,1],\"short\")\n" + pages + "apage([],[41])\n";
    sim += "toc(1,\"First\",go(1,\"\"),0,0,0,empty)\n";
    return sim;
}

sim::Document read(const std::string &path, bool leaveStreamsInFile, bool parallel)
{
    sim::Document doc;
    EXPECT_EQ(sim::readFactFile(path, doc, [](const sim::BadLine &b) { ADD_FAILURE() << b.line; }, parallel,
                                leaveStreamsInFile),
              sim::FactFileStatus::Read);
    sim::renumber(doc);
    sim::generatepages(doc, nullptr, parallel);
    return doc;
}

}  // namespace

using StreamsInFile = InFolder;

TEST_F(StreamsInFile, SamePdfAsStreamsHeld)
{
    for (bool splitOne : {false, true})
        for (bool shuffled : {false, true})
            for (bool parallel : {false, true}) {
                SCOPED_TRACE(std::string(splitOne ? "split" : "whole") + (shuffled ? ", shuffled" : ", in order") +
                             (parallel ? ", two threads" : ", one thread"));
                put("in.sim", simText(splitOne, shuffled));
                const sim::Document left = read(dir.file("in.sim"), true, parallel);
                const sim::Document held = read(dir.file("in.sim"), false, parallel);
                EXPECT_TRUE(std::any_of(left.snippets().begin(), left.snippets().end(),
                                        [](const sim::SnippetFact &s) { return s.streamInFile(); }));
                pdf::ProduceOptions options = pinnedOptions();
                options.background = parallel;
                const std::string fromFile = produceAt(left, dir.file("left.pdf"), options);
                const std::string fromMemory = produceAt(held, dir.file("held.pdf"), options);
                EXPECT_EQ(fromFile, fromMemory);
                EXPECT_NE(fromFile.find("/Subtype /Link"), std::string::npos);
                ::unlink(dir.file("left.pdf").c_str());
                ::unlink(dir.file("held.pdf").c_str());
            }
}

// The file is kept open: one renamed or removed after reading is still the
// one read. One rewritten in place, so that a stream no longer ends where
// it did or the file ends before it, or with the same size and other lines
// (a link of the old file would stand beside the new text), stops the run
// with the file named, and nothing is written.
TEST_F(StreamsInFile, ChangedFileStopsTheRun)
{
    const std::string original = simText(false, false);
    {
        put("in.sim", original);
        const sim::Document doc = read(dir.file("in.sim"), true, true);
        ::rename(dir.file("in.sim").c_str(), dir.file("moved.sim").c_str());
        put("in.sim", "nothing of the sort");
        produceAt(doc, dir.file("renamed.pdf"));
    }
    std::string shifted = original;
    shifted.insert(shifted.find("line 3 of text 2"), "x");
    std::string sameSize = original;
    sameSize.replace(sameSize.find("line 3 of text 2"), 16, "line 3 of text 9");
    sameSize.replace(sameSize.find("go(1,"), 5, "go(2,");
    const std::pair<const char *, std::string> changes[] = {
        {"cut short", original.substr(0, original.size() / 2)},
        {"shifted", shifted},
        {"rewritten with the same size", sameSize},
    };
    for (const auto &[what, content] : changes) {
        SCOPED_TRACE(what);
        put("in.sim", original);
        // Written an hour ago: the rewrite cannot fall on the same tick of
        // the file system's clock.
        const struct timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("in.sim").c_str(), hourAgo, 0), 0);
        const sim::Document doc = read(dir.file("in.sim"), true, true);
        {
            std::ofstream rewrite(dir.file("in.sim"), std::ios::binary | std::ios::trunc);
            rewrite << content;
        }
        try {
            pdf::producefile(doc, dir.file("out.pdf"), pinnedOptions());
            ADD_FAILURE() << "the run went on";
        } catch (const EngineError &e) {
            EXPECT_EQ(e.code(), errc::FileChanged);
            EXPECT_EQ(e.detail(), dir.file("in.sim") + " changed while the PDF was made");
        }
        struct stat st;
        EXPECT_NE(::stat(dir.file("out.pdf").c_str(), &st), 0);
    }
}

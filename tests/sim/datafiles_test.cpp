// SPDX-License-Identifier: Apache-2.0
// The search for the engine's own files: the first folder that holds a
// regular file of the name gives it, and the running engine searches beside
// the program before the installed data folder.
#include "sim/datafiles.h"
#include "sim/errorfile.h"
#include "sim/fileaccess.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kordoc::sim;
using kordoc::test::TempDir;
using kordoc::test::writeFile;

TEST(DataFiles, TheFirstFolderHoldingTheFileWins)
{
    struct Case {
        const char *what;
        bool inFirst, inSecond, inThird;
        int expected;  // index of the folder found, -1 for none
    };
    const Case cases[] = {
        {"everywhere", true, true, true, 0},
        {"only in the last", false, false, true, 2},
        {"in the second and third", false, true, true, 1},
        {"nowhere", false, false, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::vector<std::string> folders;
        const bool present[] = {c.inFirst, c.inSecond, c.inThird};
        for (int i = 0; i < 3; ++i) {
            folders.push_back(dir.file(std::to_string(i)));
            std::filesystem::create_directory(folders.back());
            if (present[i])
                writeFile(folders.back() + "/fnt.def", "");
        }
        const DataFiles files(folders);
        const auto found = files.find("fnt.def");
        if (c.expected < 0)
            EXPECT_FALSE(found.has_value());
        else
            EXPECT_EQ(found, folders[c.expected] + "/fnt.def");
    }
}

TEST(DataFiles, OnlyRegularFilesCountAndMissingFoldersAreSkipped)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("a/VELMOR.ERR"));  // a folder of that name
    std::filesystem::create_directories(dir.file("c"));
    writeFile(dir.file("c/VELMOR.ERR"), "1407 | From c | c\n");
    const DataFiles files({dir.file("gone"), dir.file("a"), "", dir.file("c")});
    EXPECT_EQ(files.folders().size(), 3u) << "an empty folder name is dropped";
    EXPECT_EQ(errorText(files, 1407), "Error 1407\nFrom c\nc\n");
    EXPECT_EQ(errorText(DataFiles{}, 1407), "Error 1407\n(Refer VELMOR.ERR for explanation)\n");
}

TEST(DataFiles, ARunningEngineLooksBesideTheProgramFirst)
{
    const DataFiles files = DataFiles::forThisProcess();
    ASSERT_EQ(files.folders().size(), 3u);
    EXPECT_EQ(files.folders()[0], executableFolder());
    // This program links the engine, so the installed folder is found from
    // the program's own folder; the moved-install tests cover the library.
    EXPECT_EQ(files.folders()[1].rfind(executableFolder(), 0), 0u) << files.folders()[1];
    EXPECT_NE(files.folders()[1], files.folders()[0]);
    EXPECT_EQ(files.folders()[2].front(), '/') << "the configured folder is absolute";
}

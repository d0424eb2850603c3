// SPDX-License-Identifier: Apache-2.0
// Where the engine finds the files it ships with or lets a user add: the
// error-message file VELMOR.ERR and the font definitions file fnt.def. A
// list of folders searched in order; the first folder that holds the file
// gives it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kordoc::sim {

class DataFiles {
public:
    // No folders: nothing is ever found.
    DataFiles() = default;
    // Each folder ends in '/'; an empty one is dropped.
    explicit DataFiles(std::vector<std::string> folders);

    // The search of a running engine:
    //   1. the folder of the host program's executable, so a portable folder
    //      (and the build tree) carries its own files;
    //   2. the installed data folder, found from the file that holds the
    //      engine code (the library through dladdr, or a program that links
    //      the engine) by the path from its install folder to the data
    //      folder, so an installed tree still works once moved;
    //   3. the data folder configured when the engine was built.
    static DataFiles forThisProcess();

    std::optional<std::string> find(std::string_view name) const;
    const std::vector<std::string> &folders() const { return folders_; }

private:
    std::vector<std::string> folders_;
};

}  // namespace kordoc::sim

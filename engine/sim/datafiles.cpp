// SPDX-License-Identifier: Apache-2.0
#include "datafiles.h"

#include "fileaccess.h"
#include "sim/installpaths.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>


namespace kordoc::sim {

namespace {

// Any object of the engine code: dladdr names the file it was loaded from.
const char anchor = 0;

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The shared object holding the engine, symbolic links resolved; empty when
// the engine is part of the program itself.
std::string sharedObjectPath()
{
    Dl_info info;
    link_map *map = nullptr;
    if (::dladdr1(&anchor, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) == 0 || !map || !map->l_name ||
        map->l_name[0] == '\0')
        return {};
    char resolved[PATH_MAX];
    if (::realpath(map->l_name, resolved))
        return resolved;
    return map->l_name;
}

}  // namespace

DataFiles::DataFiles(std::vector<std::string> folders)
{
    for (std::string &f : folders)
        if (!f.empty())
            folders_.push_back(withSlash(std::move(f)));
}

DataFiles DataFiles::forThisProcess()
{
    const std::string library = sharedObjectPath();
    const std::string installed = library.empty() ? executableFolder() + KORDOC_BINDIR_TO_DATA
                                                  : folderOf(library) + KORDOC_LIBDIR_TO_DATA;
    return DataFiles({executableFolder(), installed, KORDOC_DATADIR});
}

std::optional<std::string> DataFiles::find(std::string_view name) const
{
    for (const std::string &folder : folders_) {
        std::string path = folder + std::string(name);
        if (regularFileSize(path) >= 0)
            return path;
    }
    return std::nullopt;
}

}  // namespace kordoc::sim

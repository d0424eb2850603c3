// SPDX-License-Identifier: Apache-2.0
// How the helper program kordoc-plugin-host reports to the composer (see
// host.cpp): its exit statuses and the words of its report.
#pragma once

namespace composer::pluginhost {

enum Status : int { ok = 0, usage = 2, notLoaded = 3, noExports = 4, reportLost = 5, stopped = 6, unsupervised = 7 };

inline constexpr char loadedLine[] = "loaded\n";
inline constexpr char nullLine[] = "null\n";
inline constexpr char textWord[] = "text ";

}  // namespace composer::pluginhost

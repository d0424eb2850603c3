// SPDX-License-Identifier: Apache-2.0
// What the tests of installed programs feed them and expect of them.
#pragma once

#include "support/testsupport.h"

#include <sstream>
#include <string>

namespace kordoc::test {

inline const char *const helloSim =
    "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"Hello\")\napage([paper(0,0,8.5,11)],[1])\n";

// A destination whose only "%" signs are doubled: production stops with 1109.
inline const char *const failingSim = "snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],"
                                      "\"link([0,0,1,1],\\\"\\\",go(2,\\\"[ %% /Fit ]\\\"))\\nText\")\n"
                                      "apage([paper(0,0,8.5,11)],[1])\napage([paper(0,0,8.5,11)],[1])\n";

// The message VELMOR.ERR gives for a code, as the engine prints it.
inline std::string shippedMessage(int code)
{
    std::istringstream lines(readFile(sourcePath("engine/VELMOR.ERR")));
    std::string line;
    const std::string start = std::to_string(code) + " | ";
    while (std::getline(lines, line))
        if (line.rfind(start, 0) == 0) {
            const std::string rest = line.substr(start.size());
            return rest.substr(0, rest.find(" | "));
        }
    return {};
}

}  // namespace kordoc::test

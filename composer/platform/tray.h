// SPDX-License-Identifier: Apache-2.0
// Whether the desktop offers a system tray. Without one, "Minimize to tray"
// minimises the windows as usual, so nothing is hidden without a way back.
// Tests choose the answer.
#pragma once

#include <optional>

namespace platform {

class Tray {
public:
    static bool available();
    static void setAvailableForTests(std::optional<bool> available);
};

}  // namespace platform

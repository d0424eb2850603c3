// SPDX-License-Identifier: Apache-2.0
#include "platform/tray.h"

#include <QSystemTrayIcon>

namespace platform {

namespace {

std::optional<bool> &forced()
{
    // This stays empty until a test forces an answer.
    static std::optional<bool> value;
    return value;
}

}  // namespace

bool Tray::available()
{
    // A forced value wins, even false on a desktop that has a tray; resetting it to nullopt asks
    // the system again.
    return forced() ? *forced() : QSystemTrayIcon::isSystemTrayAvailable();
}

void Tray::setAvailableForTests(std::optional<bool> available)
{
    forced() = available;
}

}  // namespace platform

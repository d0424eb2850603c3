// SPDX-License-Identifier: Apache-2.0
// The composer's settings: organisation "Vantrel Software", application
// "Korvel Composer", group "Settings". Tests point them at a file of their
// own.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

class Settings {
public:
    // The settings, inside the group "Settings".
    static std::unique_ptr<QSettings> open();
    // Keeps the settings in this INI file from now on (tests).
    static void useFile(const QString &path);

    // Typed reads that tell a missing or unreadable value from a present one.
    static std::optional<bool> readBool(QSettings &settings, const QString &name);
    static std::optional<int> readInt(QSettings &settings, const QString &name);
    static std::optional<QString> readText(QSettings &settings, const QString &name);
};

}  // namespace platform

// SPDX-License-Identifier: Apache-2.0
// The composer's settings: organisation "Vantrel Software", application
// "Korvel Composer", group "Settings". Tests point them at a file of their
// own.
//
// Two composers may run at once, each with the values it read at its start.
// So that one does not put back, when it ends, what the other changed in
// the meantime, each remembers the value it read (or used in place of a
// missing or unusable one) for every setting, and write() stores a value
// only when the program changed it. A value that does not read as valid is
// left in the file as it is, until the user changes that setting.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class Settings {
public:
    // The settings, inside the group "Settings".
    static std::unique_ptr<QSettings> open();
    // Keeps the settings in this INI file from now on (tests); what was
    // read from the earlier one is forgotten.
    static void useFile(const QString &path);

    // Typed reads that tell a missing or unreadable value from a present
    // one. A value read is remembered as this program's.
    static std::optional<bool> readBool(QSettings &settings, const QString &name);
    static std::optional<int> readInt(QSettings &settings, const QString &name);
    static std::optional<QString> readText(QSettings &settings, const QString &name);

    // The value the program uses: the stored one when it reads as valid,
    // the fallback when it is missing or not valid. Either is remembered
    // as this program's, so write() does not store the fallback back.
    static bool readBool(QSettings &settings, const QString &name, bool fallback);
    static QString readText(QSettings &settings, const QString &name, const QString &fallback,
                            const std::function<bool(const QString &)> &valid = {});

    // Stores a value unless it is the one this program read or last
    // stored for that name.
    static void write(QSettings &settings, const QString &name, const QVariant &value);
};

}  // namespace platform

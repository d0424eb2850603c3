// SPDX-License-Identifier: Apache-2.0
// Runs one plug-in call in the helper program kordoc-plugin-host, a process
// of its own with a time limit, so that a plug-in that crashes, hangs or
// damages memory cannot take the composer or the user's work with it.
#pragma once

#include "model/geometry.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace composer {

class PluginRunner {
public:
    // The plug-in interface version the composer hands to initsimplugin.
    static inline const QString interfaceVersion = QStringLiteral("2.0");

    enum class Outcome {
        Text,       // the call returned; text holds its text (empty for null)
        NotLoaded,  // the library did not load
        Failed,     // an export is missing, or the call crashed, failed or took too long
        NoHelper,   // the helper program could not be started
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QByteArray text;
        // What happened, for the plug-in's author (written to the log).
        QString reason;
    };

    explicit PluginRunner(QString helper);

    // Loads library, calls initsimplugin with the interface version and
    // mainaction with the snippet's inches, and unloads it again. Waits at
    // most the time limit, handling the application's events but not the
    // user's input meanwhile, so windows keep painting.
    Result run(const QString &library, const Inches &snippet) const;

    // How long a call may take (10 seconds); tests shorten it.
    static std::chrono::milliseconds timeLimit();
    static void setTimeLimit(std::chrono::milliseconds limit);
    // The longest text taken from a plug-in; a longer one fails the call.
    static constexpr qint64 largestText = 1024 * 1024;

private:
    QString helper_;
};

}  // namespace composer

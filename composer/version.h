// SPDX-License-Identifier: Apache-2.0
// The composer's version information, kept in one place: captions, the
// splash window and the About box read it from here.
#pragma once

#include <QString>

namespace composer::version {

inline const QString productName = QStringLiteral("Korvel Composer");
inline const QString fileDescription = QStringLiteral("Creates PDF files from scratch, simply");
inline const QString fileVersion = QStringLiteral("2.0.2.0");
inline const QString productVersion = QStringLiteral("2.0.0.0");
inline const QString internalName = QStringLiteral("The Composer");
inline const QString fileName = QStringLiteral("kordoc");
inline const QString legalTrademarks = QStringLiteral("Acknowledges Adobe Systems Inc.");
inline const QString copyright = QStringLiteral("Copyright \u00A9 2026 Vantrel Software");
inline const QString organisation = QStringLiteral("Vantrel Software");
// The home page the About box shows until the settings name another, and
// the address that answers questions about the composer.
inline const QString homePage = QStringLiteral("https://korvel.vantrel.example/");
inline const QString supportMail = QStringLiteral("support@korvel.vantrel.example");
// The desktop entry the installed program is started from (its .desktop
// file and icon carry this name).
inline const QString desktopName = QStringLiteral("korvel-composer");

// The workspace's caption at start, and after every page was deleted: the
// version the About box and --version show, so that a user reporting a
// fault reads the same number everywhere.
inline QString startCaption()
{
    return productName + QLatin1Char(' ') + fileVersion + QLatin1String(" - ") + copyright;
}
inline QString clearedCaption()
{
    return startCaption();
}

}  // namespace composer::version

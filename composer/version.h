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

// The workspace's caption at start, and after every page was deleted.
inline QString startCaption()
{
    return productName + QLatin1String(" - ") + copyright;
}
inline QString clearedCaption()
{
    return productName + QLatin1Char(' ') + productVersion + QLatin1String(" - ") + copyright;
}

}  // namespace composer::version

// SPDX-License-Identifier: Apache-2.0
// Sim strings, streams and extras are 8-bit text that the PDF's fonts read
// as Windows-1252. The composer shows and edits them in that encoding, so
// every byte survives a round trip through an editor.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

QString fromWindows1252(const QByteArray &bytes);

// The bytes of text, or nothing when a character cannot be written in
// Windows-1252; then *refused holds the first such character.
std::optional<QByteArray> toWindows1252(const QString &text, QString *refused = nullptr);

// "The character “€” (U+20AC)": how a refused character is named.
QString describeCharacter(const QString &character);

}  // namespace platform

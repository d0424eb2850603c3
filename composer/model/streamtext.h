// SPDX-License-Identifier: Apache-2.0
// Stream text as the stream editor holds it. Streams and the files they
// name are Windows-1252 bytes with CR LF or LF line ends; the editor works
// on text with "\n" line breaks. These conversions keep every byte a user
// did not touch, and files are replaced whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace composer {

// The most characters the stream editor holds.
inline constexpr int editorCapacity = 64000;

struct EditableText {
    QString text;       // line breaks as "\n"
    bool crlf = false;  // the bytes ended their lines with CR LF
};

// Bytes as editable text. Line ends are read from the bytes; bytes without
// a line break take crlfWhenNone.
EditableText editableText(const QByteArray &bytes, bool crlfWhenNone);

// Text back as bytes with the given line ends, or nothing when a character
// cannot be written in Windows-1252 (then *refused holds it).
std::optional<QByteArray> streamBytes(const QString &text, bool crlf, QString *refused = nullptr);

struct TextFile {
    EditableText content;  // at most editorCapacity characters of it
    bool complete = true;  // false: the file holds more than the editor can
};

// A text file read for the editor, without ever reading more than the
// editor can hold. Nothing when the file cannot be read; *error then says
// why.
std::optional<TextFile> readTextFile(const QByteArray &name, QString *error = nullptr);

// Writes bytes to a file through a temporary file in the same folder that
// is renamed over it, so a failed write leaves the old file whole. A link
// is written through to the file it names. *error says why it failed.
bool writeFileSafely(const QByteArray &name, const QByteArray &bytes, QString *error = nullptr);

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
#include "model/streamtext.h"

#include "model/files.h"
#include "platform/encoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace composer {

namespace {

// Even a file of nothing but CR LF pairs holds more characters than the
// editor takes once it is longer than this.
constexpr qint64 largestEditableFile = 2 * qint64(editorCapacity) + 2;

}  // namespace

EditableText editableText(const QByteArray &bytes, bool crlfWhenNone)
{
    EditableText result;
    result.crlf = bytes.contains("\r\n") ? true : bytes.contains('\n') ? false : crlfWhenNone;
    QByteArray lines = bytes;
    lines.replace("\r\n", "\n");
    result.text = platform::fromWindows1252(lines);
    return result;
}

std::optional<QByteArray> streamBytes(const QString &text, bool crlf, QString *refused)
{
    std::optional<QByteArray> bytes = platform::toWindows1252(text, refused);
    if (bytes && crlf)
        bytes->replace("\n", "\r\n");
    return bytes;
}

std::optional<TextFile> readTextFile(const QByteArray &name, QString *error)
{
    // A pipe or a device could be read for ever: only regular files are text
    // files here.
    if (!isExistingFile(name)) {
        if (error)
            *error = QStringLiteral("It is not a file that can be read as text");
        return std::nullopt;
    }
    QFile file(QFile::decodeName(name));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.read(largestEditableFile);
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    TextFile result;
    result.content = editableText(bytes, false);
    const bool more = bytes.size() == largestEditableFile && !file.read(1).isEmpty();
    if (more || result.content.text.size() > editorCapacity) {
        result.complete = false;
        result.content.text.truncate(editorCapacity);
    }
    return result;
}

bool writeFileSafely(const QByteArray &name, const QByteArray &bytes, QString *error)
{
    QString target = QFile::decodeName(name);
    // The temporary file goes beside the file a link names, so the link
    // stays a link and the file it names gets the new text.
    const QFileInfo info(target);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        target = resolved.isEmpty() ? info.symLinkTarget() : resolved;
    }
    QSaveFile file(target);
    // The toolkit's commit writes what it still buffers without heeding a
    // failure (a full disk would leave the file cut short), so every byte
    // is flushed, and checked, before the file takes the old one's place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
// Whether a stream names a file, and what the composer learns from a
// picture file. Stream entries are bytes: a file name exactly as the file
// system spells it, or inline text.
#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

namespace composer {

// A stream names a file when a regular file (or a link to one) of that name
// exists at this moment. Folders, devices and pipes are not files here.
bool isExistingFile(const QByteArray &name);

// The name a snippet keeps for a file given by its full name: relative to
// the folder names are looked up in (the current folder, which is the
// sim's folder when the composer is started there) when the file lies
// inside it, so that a publication moved with its files to another folder
// or machine still finds them; the full name otherwise. Bytes in, bytes
// out: a name that is not UTF-8 stays what it was.
QByteArray keptFileName(const QByteArray &fileName);

// Lower-case extension test used for pictures: ".jpg" and ".jpeg" are the
// pictures the engine draws; ".jif" is treated as a picture name too by the
// editor, which refuses to edit it.
bool hasJpegExtension(const QByteArray &name);
bool hasPictureExtension(const QByteArray &name);

// The pixel size of a JPEG file, read from its frame header only. Nothing
// when the name is not a JPEG name, the file is missing, or the JPEG
// decoder rejects its header.
std::optional<QSize> jpegPixelSize(const QByteArray &name);

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
#include "commands/contentcommands.h"

#include "model/streamtext.h"

#include <QFile>
#include <QFileInfo>

namespace composer {

ChangeStream::ChangeStream(Publication &publication, int number, const QByteArray &stream)
    : publication_(publication), number_(number), before_(publication.stream(number)), after_(stream)
{
    setText(QStringLiteral("Apply stream of snippet %1").arg(number));
}

void ChangeStream::redo()
{
    // A stream that turns from a text into a picture, or back, changes how
    // the snippet's box is written: the shape goes with the stream.
    if (!done_)
        shapeBefore_ = publication_.shapeIfAny(number_);
    publication_.setStream(number_, after_);
    if (!done_)
        shapeAfter_ = publication_.shapeIfAny(number_);
    else
        publication_.restoreShape(number_, shapeAfter_);
    done_ = true;
}

void ChangeStream::undo()
{
    publication_.setStream(number_, before_);
    publication_.restoreShape(number_, shapeBefore_);
}

ApplyFileText::ApplyFileText(Publication &publication, int number, const QByteArray &file,
                             std::optional<QByteArray> before, const QByteArray &after, const QByteArray &stream,
                             std::function<void(const QByteArray &)> written)
    : stream_(publication, number, stream), file_(file), before_(std::move(before)), after_(after),
      written_(std::move(written))
{
    setText(QStringLiteral("Apply %1 to snippet %2").arg(QFileInfo(QFile::decodeName(file)).fileName()).arg(number));
}

void ApplyFileText::write(const std::optional<QByteArray> &bytes)
{
    // A file that was not there before Apply is left in place: nothing
    // else of the user's was in it.
    if (bytes && writeFileSafely(file_, *bytes) && written_)
        written_(file_);
}

void ApplyFileText::redo()
{
    // The first time, Apply has written the file already.
    if (done_)
        write(after_);
    done_ = true;
    stream_.redo();
}

void ApplyFileText::undo()
{
    write(before_);
    stream_.undo();
}

ChangeExtras::ChangeExtras(Publication &publication, const QList<QByteArray> &extras)
    : publication_(publication), before_(publication.extras()), after_(extras)
{
    setText(QStringLiteral("Edit extras"));
}

void ChangeExtras::redo()
{
    publication_.setExtras(after_);
}

void ChangeExtras::undo()
{
    publication_.setExtras(before_);
}

}  // namespace composer

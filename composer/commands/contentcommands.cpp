// SPDX-License-Identifier: Apache-2.0
#include "commands/contentcommands.h"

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

// SPDX-License-Identifier: Apache-2.0
// Undoable steps on what snippets hold and on the extra facts: a stream
// applied from the stream editor, the extras edited.
#pragma once

#include "model/publication.h"

#include <QUndoCommand>

#include <optional>

namespace composer {

class ChangeStream : public QUndoCommand {
public:
    ChangeStream(Publication &publication, int number, const QByteArray &stream);
    void redo() override;
    void undo() override;

private:
    Publication &publication_;
    int number_;
    QByteArray before_;
    QByteArray after_;
    std::optional<Shape> shapeBefore_;
    std::optional<Shape> shapeAfter_;
    bool done_ = false;
};

class ChangeExtras : public QUndoCommand {
public:
    ChangeExtras(Publication &publication, const QList<QByteArray> &extras);
    void redo() override;
    void undo() override;

private:
    Publication &publication_;
    QList<QByteArray> before_;
    QList<QByteArray> after_;
};

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
// Undoable steps on what snippets hold and on the extra facts: a stream
// applied from the stream editor (with the text file it names or includes),
// the extras edited.
#pragma once

#include "model/publication.h"

#include <QUndoCommand>

#include <functional>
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

// Text applied to a file stream: the file was written with `after` (its
// bytes before were `before`, nothing when there was no file) and the
// snippet's stream became `stream`. Undo writes the old bytes back whole,
// as Apply writes, and redo the new ones; `written` hears of each write.
class ApplyFileText : public QUndoCommand {
public:
    ApplyFileText(Publication &publication, int number, const QByteArray &file, std::optional<QByteArray> before,
                  const QByteArray &after, const QByteArray &stream, std::function<void(const QByteArray &)> written);
    void redo() override;
    void undo() override;

private:
    void write(const std::optional<QByteArray> &bytes);

    ChangeStream stream_;
    QByteArray file_;
    std::optional<QByteArray> before_;
    QByteArray after_;
    std::function<void(const QByteArray &)> written_;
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

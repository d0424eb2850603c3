// SPDX-License-Identifier: Apache-2.0
// Undoable steps on snippet windows: placing a snippet on a page (the
// Snippet button, a dropped file), closing a window, and changing a
// snippet's shape (moving, resizing, turning, the strip's values).
#pragma once

#include "model/publication.h"

#include <QUndoCommand>

#include <functional>
#include <memory>
#include <optional>

namespace composer {

// A snippet window made on the current page, and with it a new snippet
// number when the user asked for one.
class AddSnippet : public QUndoCommand {
public:
    // make does the change the first time and returns the window made.
    AddSnippet(Publication &publication, std::function<SnippetUse *()> make);
    void redo() override;
    void undo() override;
    SnippetUse *use() const { return use_; }

private:
    struct Choice {
        int chooserIndex = 0;
        int number = 1;
        SnippetUse *current = nullptr;
    };
    Choice choice() const;
    void choose(const Choice &choice);

    Publication &publication_;
    std::function<SnippetUse *()> make_;
    SnippetUse *use_ = nullptr;
    Page *page_ = nullptr;
    int index_ = -1;
    bool newNumber_ = false;
    QByteArray stream_;
    std::optional<Shape> shapeBefore_;
    std::optional<Shape> shapeAfter_;
    Choice before_;
    Choice after_;
    std::unique_ptr<SnippetUse> held_;  // while undone
};

// A snippet window closed: that use of the number leaves its page.
class CloseSnippet : public QUndoCommand {
public:
    CloseSnippet(Publication &publication, SnippetUse *use);
    void redo() override;
    void undo() override;

private:
    Publication &publication_;
    SnippetUse *use_;
    Page *page_;
    int index_ = -1;
    bool wasCurrent_ = false;
    std::unique_ptr<SnippetUse> held_;  // while done
};

// A snippet's place, size, angle or reuse flag changed. The steps of one
// gesture (a drag, the nudges of one window in a row) merge into one.
class ChangeSnippet : public QUndoCommand {
public:
    ChangeSnippet(Publication &publication, int number, const Shape &before, const Shape &after, const QString &verb,
                  int gesture);
    void redo() override;
    void undo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    Publication &publication_;
    int number_;
    Shape before_;
    Shape after_;
    QString verb_;
    int gesture_;
};

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
// Undoable steps on snippet windows: placing a snippet on a page (the
// Snippet button, a dropped file, a paste), closing a window, changing the
// shapes of snippets (moving, resizing, turning, aligning, the strip's
// values), and moving a window in its page's order.
#pragma once

#include "model/publication.h"

#include <QUndoCommand>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// The shape of one snippet or of several changed at once: a place, a
// size, an angle or a reuse flag. The steps of one gesture (a drag, a run
// of nudges) merge into one while they change the same snippets.
struct ShapeChange {
    int number = 0;
    Shape before;
    Shape after;
};

class ChangeSnippets : public QUndoCommand {
public:
    ChangeSnippets(Publication &publication, std::vector<ShapeChange> changes, const QString &verb, int gesture);
    void redo() override;
    void undo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    Publication &publication_;
    std::vector<ShapeChange> changes_;
    QString verb_;
    int gesture_;
};

// A window moved to another place in its page's list: the order the page
// prints in, within its pictures or its texts.
class ReorderSnippet : public QUndoCommand {
public:
    ReorderSnippet(Publication &publication, SnippetUse *use, int index, const QString &text);
    void redo() override;
    void undo() override;

private:
    Publication &publication_;
    SnippetUse *use_;
    int from_;
    int to_;
};

}  // namespace composer

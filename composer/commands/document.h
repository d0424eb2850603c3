// SPDX-License-Identifier: Apache-2.0
// The publication as the user edits it: every change is one step on an undo
// stack, made by a command that calls the publication's own operations, so
// each step can be taken back and done again. The windows ask the document
// for changes and redraw when the publication tells them; none changes the
// publication behind the stack's back.
//
// The stack's clean state is the modified flag: undoing back to the last
// save clears it, any change after it sets it.
#pragma once

#include "model/publication.h"

#include <QObject>
#include <QUndoStack>

#include <functional>
#include <optional>

namespace composer {

class PublicationDocument : public QObject {
    Q_OBJECT

public:
    explicit PublicationDocument(Publication &publication, QObject *parent = nullptr);

    Publication &publication() const { return publication_; }
    QUndoStack &undoStack() { return stack_; }

    // The changes a user makes, one step each.
    void addPage();
    // Del of the current page; deleting the last page empties the
    // publication, as deleting all pages does.
    void deletePage();
    void deleteAllPages();
    // The page-size fields applied to the current page.
    void resizePage();
    // The Snippet button: the chosen number on the current page. A window
    // already there only comes to the front, which changes nothing.
    SnippetUse *insertSnippet(const Inches &start);
    SnippetUse *dropFile(const QByteArray &fileName, const Inches &window);
    void closeUse(SnippetUse *use);
    // Moves, resizes, turns and typed values. Steps with the same gesture
    // (a drag, or a run of nudges of one window) and the same number merge
    // into one.
    void moveSnippet(int number, double x, double y, int gesture = 0);
    void resizeSnippet(int number, const Inches &inches, int gesture = 0);
    void placeSnippet(int number, const Inches &inches, int gesture = 0);
    void turnSnippet(int number, const QString &angle, int gesture = 0);
    void setReloc(int number, const QString &reloc, int gesture = 0);
    // `step` names the undo step when it is not an Apply (a style chosen on
    // the text toolbar).
    void setStream(int number, const QByteArray &stream, const QString &step = {});
    // Apply on a file stream, after the file was written with `after`: one
    // step whose undo writes `before` back (see ApplyFileText).
    void applyFileText(int number, const QByteArray &file, std::optional<QByteArray> before, const QByteArray &after,
                       const QByteArray &stream);
    void setExtras(const QList<QByteArray> &extras);
    // A sim read back: read rebuilds the publication (through the engine's
    // callbacks); the whole of it is one step, whose undo puts back the
    // publication as it was before.
    void readBack(const QString &name, const std::function<void()> &read);

    // Several steps that the user sees as one, such as Open: deleting the
    // pages and reading the sim.
    void beginStep(const QString &text);
    void endStep(const QString &text = {});

    // The publication as it is now is what the file holds.
    void markSaved();
    // A new gesture number, for the steps of one drag.
    int newGesture() { return ++gestures_; }
    // A gesture number that nudges of one window share while nothing else
    // comes between them.
    static constexpr int nudging = -1;

signals:
    // Undo or redo wrote a text file anew: windows showing it read it again.
    void fileRewritten(const QByteArray &fileName);

private:
    void changeShape(int number, const Shape &after, const QString &verb, int gesture);

    Publication &publication_;
    QUndoStack stack_;
    int gestures_ = 0;
    // Steps made of several: the stack cannot be marked clean inside one,
    // so marking waits for its end.
    int openSteps_ = 0;
    bool cleanAtEnd_ = false;
};

}  // namespace composer

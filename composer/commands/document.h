// SPDX-License-Identifier: Apache-2.0
// The publication as the user edits it: every change is one step on an undo
// stack, made by a command that calls the publication's own operations, so
// each step can be taken back and done again. The windows ask the document
// for changes and redraw when the publication tells them; none changes the
// publication behind the stack's back.
//
// The stack's clean state is the modified flag: undoing back to the last
// save clears it, any change after it sets it.
//
// The stack is bounded: it keeps the last undoLimit steps, and a step that
// replaces the whole publication (an Open, deleting every page) drops every
// older step first when the publications the stack keeps would pass
// keptBytesLimit. Reopening a large sim again and again then costs a few
// copies of it, not one more each time.
#pragma once

#include "commands/replacepublication.h"
#include "model/publication.h"

#include <QObject>
#include <QUndoStack>

#include <functional>
#include <optional>
#include <vector>

namespace composer {

struct ShapeChange;

// Where a snippet goes when several move at once.
struct SnippetPlace {
    int number = 0;
    double x = 0;
    double y = 0;
};

// What a copy of a snippet takes along: its stream and its shape as they
// were when it was copied.
struct SnippetCopy {
    QByteArray stream;
    Shape shape;
};

class PublicationDocument : public QObject {
    Q_OBJECT

public:
    explicit PublicationDocument(Publication &publication, QObject *parent = nullptr);

    static constexpr int undoLimit = 500;
    static constexpr qint64 defaultKeptBytesLimit = qint64(192) << 20;
    void setKeptBytesLimit(qint64 bytes) { keptBytesLimit_ = bytes; }
    // What the publications the stack keeps for undo and redo cost.
    qint64 keptBytes() const;

    // The file the publication belongs to. Open and deleting every page
    // change it as part of their step; Save and Create PDF set it.
    const PublicationFile &file() const { return file_; }
    void setFile(const PublicationFile &file);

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
    // Several windows taken off their pages at once, one step named by verb
    // ("Delete", "Cut").
    void closeUses(const std::vector<SnippetUse *> &uses, const QString &verb);
    // Copies placed on a page as new snippets, each moved by dx, dy inches
    // from where it was copied; one step named by verb ("Paste",
    // "Duplicate"). Returns the windows made.
    std::vector<SnippetUse *> pasteCopies(Page *page, const std::vector<SnippetCopy> &copies, double dx, double dy,
                                          const QString &verb);
    // Snippet numbers placed on a page that does not show them yet, one
    // step: the same snippets on one more page.
    std::vector<SnippetUse *> pasteShared(Page *page, const std::vector<int> &numbers);
    // A window moved to another place in its page's list, which is the
    // order the page prints in; text names the step.
    void reorderUse(SnippetUse *use, int index, const QString &text);
    // Moves, resizes, turns and typed values. Steps with the same gesture
    // (a drag, or a run of typing) and the same number merge into one.
    void moveSnippet(int number, double x, double y, int gesture = 0);
    void resizeSnippet(int number, const Inches &inches, int gesture = 0);
    void placeSnippet(int number, const Inches &inches, int gesture = 0);
    void turnSnippet(int number, const QString &angle, int gesture = 0);
    void setReloc(int number, const QString &reloc, int gesture = 0);
    // Several snippets moved at once (a drag of several windows, aligning,
    // spreading), one step named by verb ("Move", "Align", "Distribute");
    // the steps of one gesture merge.
    void moveSnippets(const std::vector<SnippetPlace> &places, const QString &verb, int gesture = 0);
    // The arrow keys: snippets moved by inches, to the hundredth a place is
    // written with. The nudges of a run are one step until anything else
    // happens: another step, an undo or redo, a save, or endNudges (the
    // windows call it when the selection changes).
    void nudgeSnippets(const std::vector<int> &numbers, double dx, double dy);
    void endNudges() { nudgeRun_ = 0; }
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
    // publication as it was before, and the file it belonged to. The file
    // of the new publication is what fileAfter says once read has run.
    void readBack(const QString &name, const std::function<void()> &read,
                  const std::function<PublicationFile()> &fileAfter = {});

    // Several steps that the user sees as one, such as Open: deleting the
    // pages and reading the sim.
    void beginStep(const QString &text);
    void endStep(const QString &text = {});

    // The publication as it is now is what the file holds.
    void markSaved();
    // A new gesture number, for the steps of one drag.
    int newGesture() { return ++gestures_; }

signals:
    // file() changed: by a step, its undo or redo, or a save.
    void fileChanged();

signals:
    // Undo or redo wrote a text file anew: windows showing it read it again.
    void fileRewritten(const QByteArray &fileName);

private:
    void pushReplacement(ReplacePublication *step);
    void changeShape(int number, const Shape &after, const QString &verb, int gesture);
    void changeShapes(std::vector<ShapeChange> changes, const QString &verb, int gesture);
    // Every step goes on the stack here: anything but a nudge ends a run of
    // nudges.
    void push(QUndoCommand *command);

    Publication &publication_;
    PublicationFile file_;
    qint64 keptBytesLimit_ = defaultKeptBytesLimit;
    QUndoStack stack_;
    int gestures_ = 0;
    // The gesture the current run of nudges shares; 0 when none is going.
    int nudgeRun_ = 0;
    bool nudging_ = false;
    // Steps made of several: the stack cannot be marked clean inside one,
    // so marking waits for its end.
    int openSteps_ = 0;
    bool cleanAtEnd_ = false;
};

}  // namespace composer

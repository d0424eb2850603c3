// SPDX-License-Identifier: Apache-2.0
#include "commands/document.h"

#include "commands/contentcommands.h"
#include "commands/pagecommands.h"
#include "commands/replacepublication.h"
#include "commands/snippetcommands.h"
#include "model/files.h"
#include "model/simtext.h"

#include <algorithm>

namespace composer {

// The stack's clean state is mirrored into the publication's modified flag, both now and on every
// change.
PublicationDocument::PublicationDocument(Publication &publication, QObject *parent)
    : QObject(parent), publication_(publication)
{
    // Set while the stack is still empty; once more steps are pushed than the limit allows,
    // QUndoStack drops the oldest.
    stack_.setUndoLimit(undoLimit);
    connect(&stack_, &QUndoStack::cleanChanged, this, [this](bool clean) { publication_.setModified(!clean); });
    // An undo or a redo comes between nudges as much as any other step.
    connect(&stack_, &QUndoStack::indexChanged, this, [this] {
        // During nudgeSnippets' own push nudging_ is true, so the index change it causes does not
        // end the run it belongs to.
        if (!nudging_)
            endNudges();
    });
    publication_.setModified(!stack_.isClean());
}

void PublicationDocument::setFile(const PublicationFile &file)
{
    // Setting the same file again emits nothing, so listeners do not refresh for no change.
    if (file == file_)
        return;
    file_ = file;
    emit fileChanged();
}

namespace {

// Adds a command's own kept bytes when it is a ReplacePublication and recurses into its children,
// so a replacement inside a step of several is counted too.
qint64 keptIn(const QUndoCommand *command)
{
    qint64 bytes = 0;
    if (const auto *replace = dynamic_cast<const ReplacePublication *>(command))
        bytes += replace->keptBytes();
    for (int i = 0; i < command->childCount(); ++i)
        bytes += keptIn(command->child(i));
    return bytes;
}

}  // namespace

// Walks the whole stack, undone commands included, since those keep their publications until they
// are dropped.
qint64 PublicationDocument::keptBytes() const
{
    qint64 bytes = 0;
    for (int i = 0; i < stack_.count(); ++i)
        bytes += keptIn(stack_.command(i));
    return bytes;
}

void PublicationDocument::pushReplacement(ReplacePublication *step)
{
    // The step is about to keep the publication shown now. A stack that
    // cannot also hold that lets its older steps go: undo then reaches back
    // to the publication before this step, no further. Inside a step of
    // several the stack cannot be cut.
    if (openSteps_ == 0 && stack_.count() > 0) {
        // For example, with steps already keeping 30 MB, a publication of 25 MB and a limit of 50
        // MB, 55 exceeds 50 and the stack is cleared before the push.
        if (keptBytes() + ReplacePublication::bytesOf(publication_) > keptBytesLimit_)
            stack_.clear();
    }
    push(step);
}

void PublicationDocument::push(QUndoCommand *command)
{
    // Any push except a nudge's own ends the run of nudges, so the next nudge starts a new
    // gesture.
    if (!nudging_)
        endNudges();
    stack_.push(command);
}

void PublicationDocument::addPage()
{
    push(new AddPage(publication_));
}

void PublicationDocument::deletePage()
{
    // With no pages there is nothing to delete and no step is pushed.
    if (publication_.pageCount() == 0)
        return;
    if (publication_.pageCount() > 1) {
        push(new DeletePage(publication_));
        return;
    }
    // The last page takes the streams, the extras and the chooser with it;
    // the empty publication has nothing to save.
    push(new ReplacePublication(publication_, QStringLiteral("Delete page"),
                                       [this](PublicationState &replaced) { replaced = publication_.takeState(); }));
    // The empty publication counts as saved; undoing the step returns to an unclean stack and so
    // to a modified publication.
    markSaved();
}

void PublicationDocument::deleteAllPages()
{
    // An empty publication belongs to no file: Save asks for a name again.
    pushReplacement(new ReplacePublication(
        publication_, QStringLiteral("Delete all pages"),
        [this](PublicationState &replaced) { replaced = publication_.takeState(); }, &file_,
        [] { return PublicationFile{}; }, [this] { emit fileChanged(); }));
    markSaved();
}

void PublicationDocument::resizePage()
{
    auto *resize = new ResizePage(publication_);
    // Run once before pushing only to learn whether the size differs; QUndoStack::push calls redo
    // again.
    resize->redo();
    // Double-clicking a field that holds the page's own size changes nothing.
    if (!resize->changed()) {
        delete resize;
        return;
    }
    // Done already: pushing does it again, to the same size.
    push(resize);
}

SnippetUse *PublicationDocument::insertSnippet(const Inches &start)
{
    Page *page = publication_.currentPage();
    if (!page)
        return nullptr;
    // The chooser index counts from 0 and snippet numbers from 1: index 2 chooses snippet 3; an
    // index past the last stream falls through to making a new snippet.
    const int chosen = publication_.chooserIndex() + 1;
    if (chosen <= publication_.streams().size()) {
        if (SnippetUse *here = publication_.useOn(page, chosen)) {
            // Only to the front: nothing changes.
            publication_.setCurrentNumber(chosen);
            publication_.makeCurrent(here);
            publication_.raiseUse(here);
            return here;
        }
    }
    // Pushing runs the command's redo, which calls the lambda; only afterwards does use() hold
    // what it placed.
    auto *add = new AddSnippet(publication_, [this, start] { return publication_.insertChosenSnippet(start); });
    push(add);
    return add->use();
}

SnippetUse *PublicationDocument::dropFile(const QByteArray &fileName, const Inches &window)
{
    if (!publication_.currentPage())
        return nullptr;
    // keptFileName runs once, when the lambda is made, so a redo after an undo places the same
    // name.
    auto *add = new AddSnippet(publication_, [this, name = keptFileName(fileName), window] {
        return publication_.dropFile(name, window);
    });
    push(add);
    return add->use();
}

void PublicationDocument::closeUse(SnippetUse *use)
{
    // A use no longer on any page is ignored.
    if (use && publication_.indexOfUse(use) >= 0)
        push(new CloseSnippet(publication_, use));
}

void PublicationDocument::changeShape(int number, const Shape &after, const QString &verb, int gesture)
{
    changeShapes({ShapeChange{number, publication_.shape(number), after}}, verb, gesture);
}

void PublicationDocument::changeShapes(std::vector<ShapeChange> changes, const QString &verb, int gesture)
{
    // What does not change, or names no snippet, is left out.
    std::erase_if(changes, [this](const ShapeChange &change) {
        // For example, number 0 or one past the last stream is dropped, and so is a shape equal to
        // its old one.
        return change.after == change.before || change.number < 1 || change.number > publication_.streams().size();
    });
    if (changes.empty())
        return;
    push(new ChangeSnippets(publication_, std::move(changes), verb, gesture));
}

void PublicationDocument::moveSnippets(const std::vector<SnippetPlace> &places, const QString &verb, int gesture)
{
    std::vector<ShapeChange> changes;
    for (const SnippetPlace &place : places)
        changes.push_back({place.number, publication_.shape(place.number),
                           publication_.movedShape(place.number, place.x, place.y)});
    changeShapes(std::move(changes), verb, gesture);
}

void PublicationDocument::nudgeSnippets(const std::vector<int> &numbers, double dx, double dy)
{
    std::vector<SnippetPlace> places;
    for (int number : numbers) {
        const Inches now = publication_.inchesOf(number);
        // From the place as it is written: a place read back with more
        // decimals moves by the step all the same.
        places.push_back({number, writtenPlace(writtenPlace(now.x) + dx), writtenPlace(writtenPlace(now.y) + dy)});
    }
    // All nudges in a run share one gesture number, taken at the first nudge and kept until
    // endNudges is called by another push, an undo or redo, or markSaved.
    if (nudgeRun_ == 0)
        nudgeRun_ = newGesture();
    // Set only around the push, so push and the indexChanged handler leave the run open.
    nudging_ = true;
    moveSnippets(places, QStringLiteral("Move"), nudgeRun_);
    nudging_ = false;
}

void PublicationDocument::closeUses(const std::vector<SnippetUse *> &uses, const QString &verb)
{
    std::vector<SnippetUse *> closing;
    for (SnippetUse *use : uses)
        if (use && publication_.indexOfUse(use) >= 0)
            closing.push_back(use);
    if (closing.empty())
        return;
    // With verb "Close", one snippet gives "Close snippet 4" and three give "Close 3 snippets".
    beginStep(closing.size() == 1 ? QStringLiteral("%1 snippet %2").arg(verb).arg(closing.front()->number())
                                  : QStringLiteral("%1 %2 snippets").arg(verb).arg(closing.size()));
    // Each close is pushed inside the step, so a single undo reopens them all.
    for (SnippetUse *use : closing)
        push(new CloseSnippet(publication_, use));
    endStep();
}

std::vector<SnippetUse *> PublicationDocument::pasteCopies(Page *page, const std::vector<SnippetCopy> &copies,
                                                           double dx, double dy, const QString &verb)
{
    std::vector<SnippetUse *> made;
    // The page must belong to this publication; no copies means no step.
    if (!page || publication_.indexOf(page) < 0 || copies.empty())
        return made;
    beginStep(verb);
    for (const SnippetCopy &copy : copies) {
        Shape shape = copy.shape;
        // A zero offset keeps the copied shape as it was; otherwise the place is rounded to its
        // written form and marked as moved.
        if (dx != 0 || dy != 0) {
            shape.at.x = writtenPlace(shape.at.x + dx);
            shape.at.y = writtenPlace(shape.at.y + dy);
            shape.moved = true;
        }
        auto *add = new AddSnippet(publication_, [this, page, copy, shape] {
            return publication_.placeCopy(page, copy.stream, shape);
        });
        push(add);
        if (add->use())
            made.push_back(add->use());
    }
    // The title counts the snippets actually made, which can be fewer than the copies given.
    endStep(made.size() == 1 ? QStringLiteral("%1 snippet %2").arg(verb).arg(made.front()->number())
                             : QStringLiteral("%1 %2 snippets").arg(verb).arg(made.size()));
    return made;
}

std::vector<SnippetUse *> PublicationDocument::pasteShared(Page *page, const std::vector<int> &numbers)
{
    std::vector<SnippetUse *> made;
    std::vector<int> placing;
    // Keeps valid numbers not yet on the page, each once: numbers 3, 3 and one past the last
    // stream leave only 3.
    for (int number : numbers)
        if (page && number >= 1 && number <= publication_.streams().size() && !publication_.useOn(page, number) &&
            std::find(placing.begin(), placing.end(), number) == placing.end())
            placing.push_back(number);
    // A null page leaves placing empty, so indexOf is reached only with a real page.
    if (placing.empty() || publication_.indexOf(page) < 0)
        return made;
    beginStep(QStringLiteral("Paste as shared"));
    for (int number : placing) {
        auto *add = new AddSnippet(publication_, [this, page, number] { return publication_.placeShared(page, number); });
        push(add);
        if (add->use())
            made.push_back(add->use());
    }
    endStep(made.size() == 1 ? QStringLiteral("Share snippet %1").arg(made.front()->number())
                             : QStringLiteral("Share %1 snippets").arg(made.size()));
    return made;
}

void PublicationDocument::reorderUse(SnippetUse *use, int index, const QString &text)
{
    const int from = publication_.indexOfUse(use);
    // The target index must lie within the page's uses; an index equal to the current one changes
    // nothing.
    if (from < 0 || index < 0 || index >= static_cast<int>(use->page()->uses().size()) || index == from)
        return;
    push(new ReorderSnippet(publication_, use, index, text));
}

void PublicationDocument::moveSnippet(int number, double x, double y, int gesture)
{
    changeShape(number, publication_.movedShape(number, x, y), QStringLiteral("Move"), gesture);
}

void PublicationDocument::resizeSnippet(int number, const Inches &inches, int gesture)
{
    changeShape(number, publication_.resizedShape(number, inches), QStringLiteral("Resize"), gesture);
}

void PublicationDocument::placeSnippet(int number, const Inches &inches, int gesture)
{
    changeShape(number, publication_.placedShape(number, inches), QStringLiteral("Place"), gesture);
}

void PublicationDocument::turnSnippet(int number, const QString &angle, int gesture)
{
    changeShape(number, publication_.turnedShape(number, angle), QStringLiteral("Turn"), gesture);
}

void PublicationDocument::setReloc(int number, const QString &reloc, int gesture)
{
    changeShape(number, publication_.relocShape(number, reloc), QStringLiteral("Reuse flag of"), gesture);
}

void PublicationDocument::setStream(int number, const QByteArray &stream, const QString &step)
{
    // An out-of-range number or an unchanged stream pushes no step.
    if (number < 1 || number > publication_.streams().size() || publication_.stream(number) == stream)
        return;
    auto *change = new ChangeStream(publication_, number, stream);
    // A step text from the caller replaces the default "Apply stream of snippet N".
    if (!step.isEmpty())
        change->setText(step);
    push(change);
}

void PublicationDocument::applyFileText(int number, const QByteArray &file, std::optional<QByteArray> before,
                                        const QByteArray &after, const QByteArray &stream)
{
    if (number < 1 || number > publication_.streams().size())
        return;
    // No step only when the file bytes and the stream both stay the same; a missing file before
    // never equals the bytes after.
    if (before == after && publication_.stream(number) == stream)
        return;
    // The callback turns each later rewrite of the file by undo or redo into a fileRewritten
    // signal.
    push(new ApplyFileText(publication_, number, file, std::move(before), after, stream,
                                  [this](const QByteArray &name) { emit fileRewritten(name); }));
}

void PublicationDocument::setExtras(const QList<QByteArray> &extras)
{
    if (extras == publication_.extras())
        return;
    push(new ChangeExtras(publication_, extras));
}

void PublicationDocument::readBack(const QString &name, const std::function<void()> &read,
                                   const std::function<PublicationFile()> &fileAfter)
{
    // The old state is taken out before read runs, so the reader fills an emptied publication.
    pushReplacement(new ReplacePublication(
        publication_, QStringLiteral("Open ") + name,
        [this, &read](PublicationState &replaced) {
            replaced = publication_.takeState();
            read();
        },
        &file_, fileAfter ? fileAfter : std::function<PublicationFile()>([this] { return file_; }),
        [this] { emit fileChanged(); }));
    // What was just read counts as saved, as it matches the file.
    markSaved();
}

void PublicationDocument::beginStep(const QString &text)
{
    // Counts nested steps; while any is open, pushReplacement does not clear the stack and
    // markSaved waits.
    ++openSteps_;
    stack_.beginMacro(text);
}

void PublicationDocument::endStep(const QString &text)
{
    // An endStep without a matching beginStep is ignored.
    if (openSteps_ == 0)
        return;
    --openSteps_;
    stack_.endMacro();
    // The step's name says what it came to: an Open that was cancelled
    // after its pages were deleted only deleted them.
    if (!text.isEmpty() && stack_.index() > 0)
        const_cast<QUndoCommand *>(stack_.command(stack_.index() - 1))->setText(text);
    // A save marked while steps were open takes effect when the outermost step ends.
    if (openSteps_ == 0 && cleanAtEnd_) {
        cleanAtEnd_ = false;
        markSaved();
    }
}

void PublicationDocument::markSaved()
{
    // A save ends a run of nudges: the next one is a step of its own.
    endNudges();
    // Marking clean in the middle of a step would mark a half-built state, so it is deferred to
    // endStep.
    if (openSteps_ > 0) {
        cleanAtEnd_ = true;
        return;
    }
    stack_.setClean();
    publication_.setModified(false);
}

}  // namespace composer

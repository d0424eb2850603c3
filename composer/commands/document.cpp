// SPDX-License-Identifier: Apache-2.0
#include "commands/document.h"

#include "commands/contentcommands.h"
#include "commands/pagecommands.h"
#include "commands/replacepublication.h"
#include "commands/snippetcommands.h"

namespace composer {

PublicationDocument::PublicationDocument(Publication &publication, QObject *parent)
    : QObject(parent), publication_(publication)
{
    connect(&stack_, &QUndoStack::cleanChanged, this, [this](bool clean) { publication_.setModified(!clean); });
    publication_.setModified(!stack_.isClean());
}

void PublicationDocument::addPage()
{
    stack_.push(new AddPage(publication_));
}

void PublicationDocument::deletePage()
{
    if (publication_.pageCount() == 0)
        return;
    if (publication_.pageCount() > 1) {
        stack_.push(new DeletePage(publication_));
        return;
    }
    // The last page takes the streams, the extras and the chooser with it;
    // the empty publication has nothing to save.
    stack_.push(new ReplacePublication(publication_, QStringLiteral("Delete page"),
                                       [this](PublicationState &replaced) { replaced = publication_.takeState(); }));
    markSaved();
}

void PublicationDocument::deleteAllPages()
{
    stack_.push(new ReplacePublication(publication_, QStringLiteral("Delete all pages"),
                                       [this](PublicationState &replaced) { replaced = publication_.takeState(); }));
    markSaved();
}

void PublicationDocument::resizePage()
{
    auto *resize = new ResizePage(publication_);
    resize->redo();
    // Double-clicking a field that holds the page's own size changes nothing.
    if (!resize->changed()) {
        delete resize;
        return;
    }
    // Done already: pushing does it again, to the same size.
    stack_.push(resize);
}

SnippetUse *PublicationDocument::insertSnippet(const Inches &start)
{
    Page *page = publication_.currentPage();
    if (!page)
        return nullptr;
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
    auto *add = new AddSnippet(publication_, [this, start] { return publication_.insertChosenSnippet(start); });
    stack_.push(add);
    return add->use();
}

SnippetUse *PublicationDocument::dropFile(const QByteArray &fileName, const Inches &window)
{
    if (!publication_.currentPage())
        return nullptr;
    auto *add = new AddSnippet(publication_,
                               [this, fileName, window] { return publication_.dropFile(fileName, window); });
    stack_.push(add);
    return add->use();
}

void PublicationDocument::closeUse(SnippetUse *use)
{
    if (use && publication_.indexOfUse(use) >= 0)
        stack_.push(new CloseSnippet(publication_, use));
}

void PublicationDocument::changeShape(int number, const Shape &after, const QString &verb, int gesture)
{
    const Shape &before = publication_.shape(number);
    if (after == before || number < 1 || number > publication_.streams().size())
        return;
    stack_.push(new ChangeSnippet(publication_, number, before, after, verb, gesture));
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
    if (number < 1 || number > publication_.streams().size() || publication_.stream(number) == stream)
        return;
    auto *change = new ChangeStream(publication_, number, stream);
    if (!step.isEmpty())
        change->setText(step);
    stack_.push(change);
}

void PublicationDocument::applyFileText(int number, const QByteArray &file, std::optional<QByteArray> before,
                                        const QByteArray &after, const QByteArray &stream)
{
    if (number < 1 || number > publication_.streams().size())
        return;
    if (before == after && publication_.stream(number) == stream)
        return;
    stack_.push(new ApplyFileText(publication_, number, file, std::move(before), after, stream,
                                  [this](const QByteArray &name) { emit fileRewritten(name); }));
}

void PublicationDocument::setExtras(const QList<QByteArray> &extras)
{
    if (extras == publication_.extras())
        return;
    stack_.push(new ChangeExtras(publication_, extras));
}

void PublicationDocument::readBack(const QString &name, const std::function<void()> &read)
{
    stack_.push(new ReplacePublication(publication_, QStringLiteral("Open ") + name,
                                       [this, &read](PublicationState &replaced) {
                                           replaced = publication_.takeState();
                                           read();
                                       }));
    markSaved();
}

void PublicationDocument::beginStep(const QString &text)
{
    ++openSteps_;
    stack_.beginMacro(text);
}

void PublicationDocument::endStep(const QString &text)
{
    if (openSteps_ == 0)
        return;
    --openSteps_;
    stack_.endMacro();
    // The step's name says what it came to: an Open that was cancelled
    // after its pages were deleted only deleted them.
    if (!text.isEmpty() && stack_.index() > 0)
        const_cast<QUndoCommand *>(stack_.command(stack_.index() - 1))->setText(text);
    if (openSteps_ == 0 && cleanAtEnd_) {
        cleanAtEnd_ = false;
        markSaved();
    }
}

void PublicationDocument::markSaved()
{
    if (openSteps_ > 0) {
        cleanAtEnd_ = true;
        return;
    }
    stack_.setClean();
    publication_.setModified(false);
}

}  // namespace composer

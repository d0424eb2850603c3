// SPDX-License-Identifier: Apache-2.0
#include "commands/snippetcommands.h"

namespace composer {

AddSnippet::AddSnippet(Publication &publication, std::function<SnippetUse *()> make)
    : publication_(publication), make_(std::move(make))
{
    setText(QStringLiteral("Add snippet"));
}

AddSnippet::Choice AddSnippet::choice() const
{
    // Captured so that undo and redo can put back the chooser, the current number and the current
    // window together.
    return Choice{publication_.chooserIndex(), publication_.currentNumber(), publication_.currentUse()};
}

void AddSnippet::choose(const Choice &choice)
{
    publication_.setChooserIndex(choice.chooserIndex);
    publication_.setCurrentNumber(choice.number);
    publication_.makeCurrent(choice.current);
}

void AddSnippet::redo()
{
    if (make_) {
        before_ = choice();
        // The stream count before make_ tells whether make_ appended a number. For example, 7
        // before and 8 after sets newNumber_.
        const qsizetype streams = publication_.streams().size();
        // The number the chooser names, and its shape before it is placed:
        // placing a number shown nowhere gives it a fresh shape.
        const int chosen = publication_.chooserIndex() + 1;
        const std::optional<Shape> chosenShape = publication_.shapeIfAny(chosen);
        use_ = make_();
        make_ = nullptr;
        if (!use_) {
            // make_ made no window: the step is marked obsolete so the stack drops it.
            setObsolete(true);
            return;
        }
        const int number = use_->number();
        newNumber_ = publication_.streams().size() > streams;
        // A number shown elsewhere already keeps its shape: undoing the
        // placing must not take that shape away, even when no other window
        // shows the number by then.
        if (!newNumber_)
            shapeBefore_ = number == chosen ? chosenShape : publication_.shapeIfAny(number);
        stream_ = publication_.stream(number);
        page_ = use_->page();
        index_ = publication_.indexOfUse(use_);
        shapeAfter_ = publication_.shapeIfAny(number);
        after_ = choice();
        setText((newNumber_ ? QStringLiteral("New snippet %1") : QStringLiteral("Place snippet %1")).arg(number));
        return;
    }
    // An empty held_ means no window exists to bring back.
    if (!held_)
        return;
    // The stream is appended again before the window is inserted, so the number exists when the
    // same use object returns to its page and index.
    if (newNumber_)
        publication_.appendNumber(stream_);
    publication_.restoreShape(held_->number(), shapeAfter_);
    publication_.insertUse(page_, index_, std::move(held_));
    choose(after_);
    publication_.raiseUse(use_);
}

void AddSnippet::undo()
{
    if (!use_)
        return;
    const int number = use_->number();
    held_ = publication_.takeUse(use_);
    // For a new number, the appended number is removed again. For an existing one, the old shape
    // returns only if no window shows the number any more.
    if (newNumber_)
        publication_.removeLastNumber();
    else if (publication_.usesOf(number).empty())
        publication_.restoreShape(number, shapeBefore_);
    choose(before_);
}

CloseSnippet::CloseSnippet(Publication &publication, SnippetUse *use)
    : publication_(publication), use_(use), page_(use->page())
{
    setText(QStringLiteral("Delete snippet %1").arg(use->number()));
}

void CloseSnippet::redo()
{
    // Index and current state are read on every redo, because earlier steps may have moved the
    // window.
    index_ = publication_.indexOfUse(use_);
    wasCurrent_ = publication_.currentUse() == use_;
    held_ = publication_.takeUse(use_);
}

void CloseSnippet::undo()
{
    // The same use object goes back to its page and index. It becomes current only if it was
    // current when closed.
    publication_.insertUse(page_, index_, std::move(held_));
    if (wasCurrent_)
        publication_.makeCurrent(use_);
    publication_.raiseUse(use_);
}

ChangeSnippets::ChangeSnippets(Publication &publication, std::vector<ShapeChange> changes, const QString &verb,
                               int gesture)
    : publication_(publication), changes_(std::move(changes)), verb_(verb), gesture_(gesture)
{
    // The text reads, for example, "Move snippet 3" for one change or "Align 4 snippets" for four.
    if (changes_.size() == 1)
        setText(QStringLiteral("%1 snippet %2").arg(verb).arg(changes_.front().number));
    else
        setText(QStringLiteral("%1 %2 snippets").arg(verb).arg(changes_.size()));
}

void ChangeSnippets::redo()
{
    for (const ShapeChange &change : changes_)
        publication_.setShape(change.number, change.after);
}

void ChangeSnippets::undo()
{
    // Reverse order, so if a number appears twice, its first before is the one left.
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it)
        publication_.setShape(it->number, it->before);
}

bool ChangeSnippets::mergeWith(const QUndoCommand *other)
{
    // Every ChangeSnippets has id 1, and the stack merges only commands with equal ids, so the
    // cast holds. Gesture 0 never merges.
    const auto *next = static_cast<const ChangeSnippets *>(other);
    if (gesture_ == 0 || next->gesture_ != gesture_ || next->verb_ != verb_ ||
        next->changes_.size() != changes_.size())
        return false;
    // Merging needs the same numbers in the same order. The merged step keeps its own before and
    // takes the later after.
    for (std::size_t i = 0; i < changes_.size(); ++i)
        if (next->changes_[i].number != changes_[i].number)
            return false;
    // A drag that ends exactly where it began changed nothing: the shapes
    // go back to what they were, what was read back stays unchanged.
    bool unchanged = true;
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        ShapeChange &change = changes_[i];
        change.after = next->changes_[i].after;
        // The moved, resized and turned flags are ignored in the comparison. For example, a drag
        // from x 2.0 to 2.5 and back to 2.0 counts as unchanged.
        Shape same = change.after;
        same.moved = change.before.moved;
        same.resized = change.before.resized;
        same.turned = change.before.turned;
        unchanged = unchanged && same == change.before;
    }
    if (unchanged) {
        // The later step was already applied, so undo puts back the shapes and their flags before
        // the merged step is marked obsolete.
        undo();
        setObsolete(true);
    }
    return true;
}

ReorderSnippet::ReorderSnippet(Publication &publication, SnippetUse *use, int index, const QString &text)
    : publication_(publication), use_(use), from_(publication.indexOfUse(use)), to_(index)
{
    setText(text);
}

void ReorderSnippet::redo()
{
    publication_.reorderUse(use_, to_);
}

void ReorderSnippet::undo()
{
    publication_.reorderUse(use_, from_);
}

}  // namespace composer

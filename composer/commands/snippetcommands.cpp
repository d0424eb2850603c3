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
        const qsizetype streams = publication_.streams().size();
        // The number the chooser names, and its shape before it is placed:
        // placing a number shown nowhere gives it a fresh shape.
        const int chosen = publication_.chooserIndex() + 1;
        const std::optional<Shape> chosenShape = publication_.shapeIfAny(chosen);
        use_ = make_();
        make_ = nullptr;
        if (!use_) {
            setObsolete(true);
            return;
        }
        const int number = use_->number();
        newNumber_ = publication_.streams().size() > streams;
        if (!newNumber_ && number == chosen)
            shapeBefore_ = chosenShape;
        stream_ = publication_.stream(number);
        page_ = use_->page();
        index_ = publication_.indexOfUse(use_);
        shapeAfter_ = publication_.shapeIfAny(number);
        after_ = choice();
        setText((newNumber_ ? QStringLiteral("New snippet %1") : QStringLiteral("Place snippet %1")).arg(number));
        return;
    }
    if (!held_)
        return;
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
    if (newNumber_)
        publication_.removeLastNumber();
    else if (publication_.usesOf(number).empty())
        publication_.restoreShape(number, shapeBefore_);
    choose(before_);
}

CloseSnippet::CloseSnippet(Publication &publication, SnippetUse *use)
    : publication_(publication), use_(use), page_(use->page())
{
    setText(QStringLiteral("Close snippet %1").arg(use->number()));
}

void CloseSnippet::redo()
{
    index_ = publication_.indexOfUse(use_);
    wasCurrent_ = publication_.currentUse() == use_;
    held_ = publication_.takeUse(use_);
}

void CloseSnippet::undo()
{
    publication_.insertUse(page_, index_, std::move(held_));
    if (wasCurrent_)
        publication_.makeCurrent(use_);
    publication_.raiseUse(use_);
}

ChangeSnippet::ChangeSnippet(Publication &publication, int number, const Shape &before, const Shape &after,
                             const QString &verb, int gesture)
    : publication_(publication), number_(number), before_(before), after_(after), verb_(verb), gesture_(gesture)
{
    setText(QStringLiteral("%1 snippet %2").arg(verb).arg(number));
}

void ChangeSnippet::redo()
{
    publication_.setShape(number_, after_);
}

void ChangeSnippet::undo()
{
    publication_.setShape(number_, before_);
}

bool ChangeSnippet::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const ChangeSnippet *>(other);
    if (gesture_ == 0 || next->gesture_ != gesture_ || next->number_ != number_ || next->verb_ != verb_)
        return false;
    after_ = next->after_;
    // A drag that ends exactly where it began changed nothing: the shape
    // goes back to what it was, what was read back stays unchanged.
    Shape same = after_;
    same.moved = before_.moved;
    same.resized = before_.resized;
    same.turned = before_.turned;
    if (same == before_) {
        publication_.setShape(number_, before_);
        setObsolete(true);
    }
    return true;
}

}  // namespace composer

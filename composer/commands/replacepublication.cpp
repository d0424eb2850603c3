// SPDX-License-Identifier: Apache-2.0
#include "commands/replacepublication.h"

namespace composer {

ReplacePublication::ReplacePublication(Publication &publication, const QString &text,
                                       std::function<void(PublicationState &)> change)
    : publication_(publication), change_(std::move(change))
{
    setText(text);
}

void ReplacePublication::redo()
{
    if (change_) {
        change_(other_);
        change_ = nullptr;
        return;
    }
    swap();
}

void ReplacePublication::undo()
{
    swap();
}

void ReplacePublication::swap()
{
    PublicationState shown = publication_.takeState();
    publication_.restoreState(std::move(other_));
    other_ = std::move(shown);
}

}  // namespace composer

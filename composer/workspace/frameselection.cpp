// SPDX-License-Identifier: Apache-2.0
#include "workspace/frameselection.h"

#include "model/publication.h"

#include <QSet>

std::vector<int> FrameSelection::numbers() const
{
    std::vector<int> numbers;
    // One number per use, in the same order as uses_.
    numbers.reserve(static_cast<std::size_t>(uses_.size()));
    for (composer::SnippetUse *use : uses_)
        numbers.push_back(use->number());
    return numbers;
}

void FrameSelection::set(const QList<composer::SnippetUse *> &uses)
{
    // Null entries and repeats are dropped; a use listed twice keeps the place of its first time.
    QList<composer::SnippetUse *> unique;
    QSet<composer::SnippetUse *> seen;
    for (composer::SnippetUse *use : uses)
        if (use && !seen.contains(use)) {
            seen.insert(use);
            unique.append(use);
        }
    // No signal when nothing changed, order included: the same uses in another order change the
    // current one and do signal.
    if (unique == uses_)
        return;
    uses_ = unique;
    emit changed();
}

void FrameSelection::toggle(composer::SnippetUse *use)
{
    if (!use)
        return;
    QList<composer::SnippetUse *> uses = uses_;
    // removeOne fails only when the use was not selected; it is then appended and so becomes the
    // current one.
    if (!uses.removeOne(use))
        uses.append(use);
    set(uses);
}

void FrameSelection::add(const QList<composer::SnippetUse *> &uses)
{
    QList<composer::SnippetUse *> all = uses_;
    for (composer::SnippetUse *use : uses) {
        // A use already selected is taken out and put at the end, so the last of the given uses
        // ends up current.
        all.removeOne(use);
        all.append(use);
    }
    set(all);
}

void FrameSelection::remove(composer::SnippetUse *use)
{
    // Removing a use that is not selected changes nothing and sends no signal.
    if (!uses_.contains(use))
        return;
    QList<composer::SnippetUse *> uses = uses_;
    uses.removeOne(use);
    set(uses);
}

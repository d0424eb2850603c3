// SPDX-License-Identifier: Apache-2.0
// The outline: one item per toc fact, numbered 19 + its id, and the three
// records from which the outline root is built.
#include "format.h"
#include "production.h"
#include "textconvert.h"

#include <algorithm>

namespace kordoc::pdf {

std::string Production::destination(const sim::Target &target)
{
    static const Template view("[ % /XYZ null null null ]");
    std::string text;
    const long long page = static_cast<long long>(target.page) - 1;
    if (target.text.find('%') != std::string::npos)
        fill(text, target.text, {page});
    else
        view.fill(text, {page});
    return text;
}

// Id 0 would be the outline root's own number, a repeated id a second
// object under one number, and a huge id a cross-reference table of
// millions of free entries: such items get no object.
void Production::planBookmarks()
{
    const auto &tocs = doc_.tocs();
    tocHasObject_.assign(tocs.size(), 0);
    for (std::size_t i = 0; i < tocs.size(); ++i) {
        const sim::TocFact &toc = tocs[i];
        if (toc.id == 0 || toc.id > maxPlannedId)
            continue;
        if (toc.id >= tocIdState_.size())
            tocIdState_.resize(std::max<std::size_t>(toc.id + 1, 2 * tocIdState_.size()), 0);
        if (tocIdState_[toc.id] != 0)
            continue;
        tocIdState_[toc.id] = 1;
        const std::uint32_t number = 19 + toc.id;
        tocTop_ = std::max(tocTop_, toc.id);
        std::string title;
        if (!plainstring(title, toc.title))
            continue;
        tocHasObject_[i] = 1;
        tocIdState_[toc.id] = 2;
        // The root's /First and /Last are its own children: the first and
        // the last top-level item. Naming a nested item there, or a number
        // without an object, makes readers repair (or drop) the outline.
        if (toc.parent == 0) {
            countBookmarks_ = countBookmarks_.value_or(0) + 1;
            if (!firstBookmark_)
                firstBookmark_ = number;
            lastBookmark_ = number;
        }
    }
}

bool Production::tocWritten(std::uint32_t id) const { return id < tocIdState_.size() && tocIdState_[id] == 2; }

// References to items that have no object are left out (a missing parent
// becomes the outline root), so no reference points at another object.
std::string Production::tocObject(const sim::TocFact &toc)
{
    static const Template prevRef("/Prev % 0 R "), nextRef("/Next % 0 R ");
    static const Template kids("/Count % /First % 0 R /Last % 0 R");
    static const Template item("<< /Title (%) /Dest % /Parent % 0 R % % % >> \nendobj\n");
    std::string title;
    plainstring(title, toc.title);
    std::string dest = destination(toc.target);
    std::uint32_t parent = toc.parent != 0 && tocWritten(toc.parent) ? 19 + toc.parent : 19;
    std::string prev, next, children;
    if (toc.prev != toc.id && tocWritten(toc.prev))
        prevRef.fill(prev, {19 + toc.prev});
    if (toc.next != toc.id && tocWritten(toc.next))
        nextRef.fill(next, {19 + toc.next});
    if (toc.kids.sub && tocWritten(toc.kids.first) && tocWritten(toc.kids.last))
        kids.fill(children, {-static_cast<long long>(toc.kids.count), 19 + toc.kids.first, 19 + toc.kids.last});
    std::string text;
    item.fill(text, {title, dest, parent, prev, next, children});
    return text;
}

void Production::writeBookmarks()
{
    struct NoScratch {};
    const auto &tocs = doc_.tocs();
    inBatches<NoScratch>(
        tocs.size(), smallObjects, opt_.background,
        [this, &tocs](std::size_t i, Batch &batch, NoScratch &) {
            if (!tocHasObject_[i])
                return;
            const std::string text = tocObject(tocs[i]);
            batch.begin(19 + tocs[i].id);
            appendEncoded(batch.bytes, text);
        },
        [this](Batch &batch) { writeBatch(batch, "--"); });
}

}  // namespace kordoc::pdf

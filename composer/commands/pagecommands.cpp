// SPDX-License-Identifier: Apache-2.0
#include "commands/pagecommands.h"

namespace composer {

// Later redos reinsert this same Page object, kept by undo, rather than making a new one.
AddPage::AddPage(Publication &publication) : publication_(publication)
{
    setText(QStringLiteral("Add page"));
}

void AddPage::redo()
{
    // The current page is read on each redo, so every undo returns to the page that was current
    // just before that redo.
    currentBefore_ = publication_.currentPageIndex();
    if (!page_) {
        // First redo only: the new page is appended, so its index is the last one, which later
        // redos and undos reuse.
        publication_.addPage();
        index_ = publication_.pageCount() - 1;
        return;
    }
    publication_.insertPage(index_, std::move(page_));
    publication_.setCurrentPage(index_);
}

void AddPage::undo()
{
    // The page leaves the publication but stays alive here until the next redo puts it back at the
    // same index.
    page_ = publication_.takePage(index_);
    publication_.setCurrentPage(currentBefore_);
}

DeletePage::DeletePage(Publication &publication) : publication_(publication)
{
    setText(QStringLiteral("Delete page"));
}

void DeletePage::redo()
{
    // With no current page (index -1), the first page is deleted.
    index_ = std::max(0, publication_.currentPageIndex());
    // The next page, or the first after the last, is shown instead.
    publication_.setCurrentPage((index_ + 1) % publication_.pageCount());
    page_ = publication_.takePage(index_);
}

void DeletePage::undo()
{
    publication_.insertPage(index_, std::move(page_));
    publication_.setCurrentPage(index_);
}

ResizePage::ResizePage(Publication &publication) : publication_(publication)
{
    setText(QStringLiteral("Resize page"));
}

ResizePage::Size ResizePage::sizeOf(const Page &page)
{
    return Size{page.widthText(), page.heightText(), page.paperRead()};
}

bool ResizePage::changed() const
{
    return after_ && *after_ != before_;
}

void ResizePage::redo()
{
    // First redo: the page and its size around resizeCurrentPage are recorded. With no current
    // page, after_ stays empty, so changed() is false and undo and redo do nothing.
    if (!after_) {
        page_ = publication_.currentPage();
        if (!page_)
            return;
        before_ = sizeOf(*page_);
        publication_.resizeCurrentPage();
        after_ = sizeOf(*page_);
        return;
    }
    apply(*after_);
}

void ResizePage::undo()
{
    apply(before_);
}

void ResizePage::apply(const Size &size)
{
    // The recorded page pointer is used, not whichever page is current at undo time.
    if (page_)
        publication_.setPageSize(page_, size.width, size.height, size.paper);
}

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
// Undoable steps on pages: adding one, deleting one, resizing one.
#pragma once

#include "model/publication.h"

#include <QUndoCommand>

#include <array>
#include <memory>
#include <optional>

namespace composer {

// Add: a page sized by the fields, made current.
class AddPage : public QUndoCommand {
public:
    explicit AddPage(Publication &publication);
    void redo() override;
    void undo() override;

private:
    Publication &publication_;
    int index_ = -1;
    int currentBefore_ = -1;
    std::unique_ptr<Page> page_;  // while undone
};

// Del of one page, not the last: the next page becomes current.
class DeletePage : public QUndoCommand {
public:
    explicit DeletePage(Publication &publication);
    void redo() override;
    void undo() override;

private:
    Publication &publication_;
    int index_ = -1;
    std::unique_ptr<Page> page_;  // while done
};

// The page-size fields given to the current page.
class ResizePage : public QUndoCommand {
public:
    explicit ResizePage(Publication &publication);
    void redo() override;
    void undo() override;
    // Whether the page's size changed at all.
    bool changed() const;

private:
    struct Size {
        QString width;
        QString height;
        std::optional<std::array<double, 4>> paper;
        bool operator==(const Size &) const = default;
    };
    static Size sizeOf(const Page &page);
    void apply(const Size &size);

    Publication &publication_;
    Page *page_ = nullptr;
    Size before_;
    std::optional<Size> after_;
};

}  // namespace composer

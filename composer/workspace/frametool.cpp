// SPDX-License-Identifier: Apache-2.0
#include "workspace/frametool.h"

#include "commands/document.h"
#include "model/arrangement.h"
#include "model/publication.h"
#include "model/simtext.h"
#include "workspace/frameselection.h"
#include "workspace/guides.h"
#include "workspace/pasteboard.h"
#include "workspace/snippetframe.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using composer::Inches;
using composer::SnippetUse;

namespace {

// A press becomes a drag once the mouse has gone this far, in pixels: a
// click that trembles moves nothing.
constexpr int dragStart = 3;
// The smallest a frame is resized to, in inches.
constexpr double smallestSide = 0.1;

}  // namespace

FrameTool::FrameTool(composer::PublicationDocument &document, FrameSelection &selection,
                     const composer::SnapOptions &snap, const Guides &guides, Pasteboard *board)
    : QObject(board), document_(document), publication_(document.publication()), selection_(selection), snap_(snap),
      guides_(guides), board_(board)
{
    // Every mouse event of the board passes here first; as the board's child the tool goes with
    // the board.
    board->installEventFilter(this);
}

std::vector<SnippetFrame *> FrameTool::frames() const
{
    // The board's children are in the order they are stacked, bottom first.
    std::vector<SnippetFrame *> all;
    for (QObject *child : board_->children())
        if (auto *frame = qobject_cast<SnippetFrame *>(child))
            all.push_back(frame);
    return all;
}

std::vector<SnippetFrame *> FrameTool::framesAt(QPoint point) const
{
    std::vector<SnippetFrame *> under;
    const std::vector<SnippetFrame *> all = frames();
    // Walked from the top of the stack down, so under holds the frames at the point topmost first.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->box().contains(point))
            under.push_back(*it);
    // Top first already: a stable sort by area keeps that among equals.
    std::stable_sort(under.begin(), under.end(), [](SnippetFrame *a, SnippetFrame *b) {
        // The smallest box comes first, so a small frame lying on a large one is picked even when
        // it is stacked lower; the product is taken in 64 bits so large boxes cannot overflow it.
        return qint64(a->box().width()) * a->box().height() < qint64(b->box().width()) * b->box().height();
    });
    return under;
}

SnippetFrame *FrameTool::pick(QPoint point, bool beneath) const
{
    const std::vector<SnippetFrame *> under = framesAt(point);
    if (under.empty())
        return nullptr;
    if (beneath) {
        SnippetUse *current = selection_.current();
        // Alt cycles through the frames at the point: with three of them and the current one
        // third, the first is picked again; when the current one is not among them, the first is
        // picked.
        for (std::size_t i = 0; i < under.size(); ++i)
            if (&under[i]->use() == current)
                return under[(i + 1) % under.size()];
    }
    return under.front();
}

bool FrameTool::eventFilter(QObject *watched, QEvent *event)
{
    // A board being destroyed is a plain widget by then, and may still be
    // told that the pointer left it: nothing of the board is used then.
    if (watched != board_ || !dynamic_cast<Pasteboard *>(watched))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        press(static_cast<QMouseEvent *>(event));
        // The board itself never sees these mouse events.
        return true;
    case QEvent::MouseMove:
        move(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonRelease:
        release(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A second click soon after the first comes as a double click in
        // place of its press. With Alt, Shift or Ctrl it is a click of its
        // own: the next frame beneath, one more or one less selected.
        if (mouse->modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier)) {
            press(mouse);
            return true;
        }
        // A plain double click with the left button selects the frame alone and asks for it to be
        // edited; no drag is made ready.
        if (mouse->button() == Qt::LeftButton)
            if (SnippetFrame *frame = pick(mouse->position().toPoint(), false)) {
                selection_.select(&frame->use());
                emit editRequested(&frame->use());
            }
        return true;
    }
    case QEvent::Leave:
        board_->showPointer(std::nullopt);
        // False: the board still gets the Leave as well.
        return false;
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        SnippetFrame *frame = pick(menu->pos(), false);
        // A right click on a frame not selected selects it alone; on a selected one the selection
        // stays, so the menu acts on all selected.
        if (frame && !selection_.contains(&frame->use()))
            selection_.select(&frame->use());
        if (frame)
            frame->setFocus();
        emit menuRequested(menu->globalPos());
        return true;
    }
    case QEvent::ToolTip: {
        // The frames let the mouse through, their hints as well: the board
        // shows the hint of the frame under the pointer.
        auto *help = static_cast<QHelpEvent *>(event);
        if (SnippetFrame *frame = pick(help->pos(), false))
            QToolTip::showText(help->globalPos(), frame->toolTip(), board_);
        else
            QToolTip::hideText();
        return true;
    }
    default:
        return false;
    }
}

void FrameTool::press(QMouseEvent *event)
{
    // Other buttons are swallowed by the filter and change nothing.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool toggling = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    const bool beneath = modifiers & Qt::AltModifier;
    pressed_ = point;
    pressedGlobal_ = event->globalPosition().toPoint();
    // What a previous press grabbed is forgotten, so a press on empty space leaves nothing to
    // drag.
    grabbed_ = nullptr;
    edges_ = 0;
    // A handle of a selected frame resizes it, whatever lies beneath.
    if (!toggling && !beneath) {
        const std::vector<SnippetFrame *> all = frames();
        // Walked from the top of the stack down, and without pick: a handle wins over a smaller
        // frame lying beneath it.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (const int edges = (*it)->handleAt(point)) {
                grabbed_ = *it;
                edges_ = edges;
                // add keeps the other frames selected and makes this one current.
                selection_.add({&grabbed_->use()});
                grabbed_->setFocus();
                // Nothing changes until the mouse has moved dragStart pixels; pending_ holds what
                // the drag then becomes.
                drag_ = Drag::Pending;
                pending_ = Drag::Resize;
                return;
            }
    }
    SnippetFrame *picked = pick(point, beneath);
    if (!picked) {
        // A press on empty space makes a band: with Shift or Ctrl it adds to the selection at
        // release, otherwise the selection is cleared now.
        adding_ = toggling;
        if (!toggling)
            selection_.clear();
        board_->setFocus();
        drag_ = Drag::Pending;
        pending_ = Drag::Band;
        return;
    }
    SnippetUse *use = &picked->use();
    // Shift or Ctrl flips the frame; Alt, or a frame not yet selected, selects it alone; a frame
    // already selected is made current among the rest.
    if (toggling)
        selection_.toggle(use);
    else if (!selection_.contains(use) || beneath)
        selection_.select(use);
    else
        selection_.add({use});  // the current one among those selected
    // A toggle that took the frame out leaves nothing to drag.
    if (!selection_.contains(use)) {
        drag_ = Drag::None;
        return;
    }
    grabbed_ = picked;
    picked->setFocus();
    drag_ = Drag::Pending;
    pending_ = Drag::Move;
}

composer::SnapHelper FrameTool::snapHelper() const
{
    const composer::PageScale scale = board_->scale();
    composer::SnapHelper helper(Inches{scale.originX, scale.originY, scale.widthInches, scale.heightInches}, snap_);
    // The frames being dragged are left out, so they cannot snap to their own places at the start;
    // start_ is filled before this is called.
    for (SnippetFrame *frame : frames())
        if (!start_.count(frame->use().number()))
            helper.addFrame(publication_.inchesOf(&frame->use()));
    for (const composer::SnapLine &guide : guides_.lines())
        helper.addGuide(guide);
    return helper;
}

void FrameTool::move(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    board_->showPointer(event->position());
    // Without the left button held, or after a press that grabbed nothing, the mouse only changes
    // the cursor.
    if (!(event->buttons() & Qt::LeftButton) || drag_ == Drag::None) {
        hover(point);
        return;
    }
    if (drag_ == Drag::Pending) {
        // A move of one pixel right and one down has a Manhattan length of 2, under dragStart, and
        // does nothing yet.
        if ((point - pressed_).manhattanLength() < dragStart)
            return;
        drag_ = pending_;
        if (drag_ != Drag::Band) {
            // Every step of this drag hands the same gesture to the document.
            gesture_ = document_.newGesture();
            start_.clear();
            // A resize acts on the grabbed frame only, a move on every frame selected; the places
            // at the start are kept, so each step is reckoned from them, not from the step before.
            const auto uses = drag_ == Drag::Resize ? QList<SnippetUse *>{&grabbed_->use()} : selection_.uses();
            for (SnippetUse *use : uses)
                start_[use->number()] = publication_.inchesOf(use);
            helper_ = snapHelper();
            grabbed_->setDragging(true);
        }
        // The band too signals that a drag began; endDrag signals its end.
        emit dragChanged(true);
    }
    // Alt held while dragging lets the frame go where the mouse puts it.
    const bool snap = !(event->modifiers() & Qt::AltModifier);
    switch (drag_) {
    case Drag::Move:
        moveTo(event->globalPosition().toPoint(), snap);
        break;
    case Drag::Resize:
        resizeTo(event->globalPosition().toPoint(), snap);
        break;
    case Drag::Band:
        board_->showBand(QRect(pressed_, point).normalized());
        break;
    default:
        break;
    }
}

void FrameTool::moveTo(QPoint global, bool snap)
{
    // Measured in screen coordinates from the press.
    const QPoint delta = global - pressedGlobal_;
    const double dx = delta.x() / board_->pixelsPerInchX();
    // At 96 pixels an inch, 48 pixels down the screen gives dy = -0.5 inch.
    const double dy = -delta.y() / board_->pixelsPerInchY();  // up the page
    std::vector<Inches> rects;
    for (const auto &[number, at] : start_)
        rects.push_back(at);
    // The box around all dragged frames is what snaps; every frame then gets the same shift, so
    // they keep their places relative to one another.
    Inches bounds = composer::boundsOf(rects);
    bounds.x += dx;
    bounds.y += dy;
    double shiftX = 0;
    double shiftY = 0;
    std::vector<composer::SnapLine> lines;
    if (snap && helper_) {
        const composer::SnapHelper::Result held =
            helper_->move(bounds, snapPixels / board_->pixelsPerInchX());
        shiftX = held.rect.x - bounds.x;
        shiftY = held.rect.y - bounds.y;
        lines = held.lines;
    }
    std::vector<composer::SnippetPlace> places;
    for (const auto &[number, at] : start_)
        places.push_back({number, at.x + dx + shiftX, at.y + dy + shiftY});
    document_.moveSnippets(places, QStringLiteral("Move"), gesture_);
    board_->showSnapLines(lines);
}

void FrameTool::resizeTo(QPoint global, bool snap)
{
    using composer::SnapBottom, composer::SnapLeft, composer::SnapRight, composer::SnapTop;
    if (start_.empty())
        return;
    // A resize records only the grabbed frame, so the first entry is it.
    const auto &[number, before] = *start_.begin();
    const QPoint delta = global - pressedGlobal_;
    const double dx = delta.x() / board_->pixelsPerInchX();
    const double dy = -delta.y() / board_->pixelsPerInchY();
    Inches r = before;
    // A dragged left edge moves x and takes the same from the width: x 1 and width 2 with dx 0.5
    // give x 1.5 and width 1.5, the right edge staying at 3.
    if (edges_ & SnapLeft) {
        r.x += dx;
        r.width -= dx;
    } else if (edges_ & SnapRight) {
        r.width += dx;
    }
    // y grows up the page, so a dragged bottom edge moves y by dy and takes dy from the height,
    // leaving the top where it was.
    if (edges_ & SnapBottom) {
        r.y += dy;
        r.height -= dy;
    } else if (edges_ & SnapTop) {
        r.height += dy;
    }
    std::vector<composer::SnapLine> lines;
    if (snap && helper_) {
        const composer::SnapHelper::Result held =
            helper_->resize(r, edges_, snapPixels / board_->pixelsPerInchX());
        r = held.rect;
        lines = held.lines;
    }
    // Never smaller than a tenth of an inch; the edge not dragged stays.
    if (r.width < smallestSide) {
        if (edges_ & SnapLeft)
            r.x = before.x + before.width - smallestSide;
        r.width = smallestSide;
    }
    if (r.height < smallestSide) {
        if (edges_ & SnapBottom)
            r.y = before.y + before.height - smallestSide;
        r.height = smallestSide;
    }
    // A text's size is kept to the tenth it is written with: a dragged left
    // or bottom edge moves by that step, so that the other edge stays put.
    if (!publication_.pictureOf(number)) {
        if (edges_ & SnapLeft) {
            const double width = composer::writtenSize(r.width);
            r.x = before.x + before.width - width;
            r.width = width;
        }
        if (edges_ & SnapBottom) {
            const double height = composer::writtenSize(r.height);
            r.y = before.y + before.height - height;
            r.height = height;
        }
    }
    // Each step sets the whole rectangle anew, from the place at the start.
    document_.resizeSnippet(number, r, gesture_);
    board_->showSnapLines(lines);
}

void FrameTool::release(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (drag_ == Drag::Band) {
        // The frames the band holds whole.
        const QRect band = QRect(pressed_, event->position().toPoint()).normalized();
        QList<SnippetUse *> held;
        for (SnippetFrame *frame : frames())
            if (band.contains(frame->box()))
                held.append(&frame->use());
        if (adding_)
            selection_.add(held);
        else
            selection_.set(held);
        board_->showBand(QRect());
    }
    // A press that never became a drag ends here too, so the next press starts from None.
    endDrag();
}

void FrameTool::endDrag()
{
    // Only a drag that signalled its start with dragChanged(true) signals its end; a pending press
    // never did.
    const bool was = drag_ == Drag::Move || drag_ == Drag::Resize || drag_ == Drag::Band;
    if (grabbed_)
        grabbed_->setDragging(false);
    drag_ = Drag::None;
    helper_.reset();
    start_.clear();
    board_->showSnapLines({});
    if (was)
        emit dragChanged(false);
}

void FrameTool::hover(QPoint point)
{
    // A handle shows which way it resizes.
    int edges = 0;
    // The last frame in stacking order with a handle at the point wins, the topmost one, as in
    // press.
    for (SnippetFrame *frame : frames())
        if (const int at = frame->handleAt(point))
            edges = at;
    using composer::SnapBottom, composer::SnapLeft, composer::SnapRight, composer::SnapTop;
    const bool horizontal = edges & (SnapLeft | SnapRight);
    const bool vertical = edges & (SnapTop | SnapBottom);
    // Left with top or right with bottom is the diagonal from upper left to lower right; the other
    // two pairs take the other diagonal.
    if (horizontal && vertical)
        board_->setCursor(((edges & SnapLeft) != 0) == ((edges & SnapTop) != 0) ? Qt::SizeFDiagCursor
                                                                               : Qt::SizeBDiagCursor);
    else if (horizontal)
        board_->setCursor(Qt::SizeHorCursor);
    else if (vertical)
        board_->setCursor(Qt::SizeVerCursor);
    else
        board_->unsetCursor();
}

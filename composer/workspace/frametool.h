// SPDX-License-Identifier: Apache-2.0
// The mouse on a page: one tool takes every mouse event of the pasteboard
// (the frames let the mouse through) and decides what a press means. A
// click picks the innermost frame under the pointer, so a small frame
// inside a larger one can always be picked again; Alt and a click pick the
// next one beneath the frame picked last. Shift or Ctrl and a click add a
// frame to the selection or take it out; a press on nothing starts a rubber
// band that selects the frames it holds whole. A drag moves the selection
// or, by a handle, resizes a frame, snapping (unless Alt is held) to the
// lines the snap helper knows, and showing the line while the snap holds.
// Every drag is one undo step.
#pragma once

#include "model/geometry.h"
#include "model/snapping.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <map>
#include <optional>
#include <vector>

class FrameSelection;
class Guides;
class Pasteboard;
class QMouseEvent;
class SnippetFrame;

namespace composer {
class PublicationDocument;
class Publication;
class SnippetUse;
}  // namespace composer

class FrameTool : public QObject {
    Q_OBJECT

public:
    FrameTool(composer::PublicationDocument &document, FrameSelection &selection, const composer::SnapOptions &snap,
              const Guides &guides, Pasteboard *board);

    // The frames on the board, bottom first: the order the page prints.
    std::vector<SnippetFrame *> frames() const;
    // The frames whose box holds a point of the board, the innermost (the
    // smallest) first; of two alike, the one printed on top.
    std::vector<SnippetFrame *> framesAt(QPoint point) const;
    // What a click picks: the innermost frame, or with beneath the one
    // after the current frame among those under the point.
    SnippetFrame *pick(QPoint point, bool beneath) const;
    // How near, in pixels of the screen, an edge comes before it snaps.
    static constexpr double snapPixels = 6;

signals:
    void editRequested(composer::SnippetUse *use);
    // A right-click, after it picked: the page area shows its menu.
    void menuRequested(QPoint globalPosition);
    // A drag began or ended.
    void dragChanged(bool dragging);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag { None, Pending, Move, Resize, Band };
    void press(QMouseEvent *event);
    void move(QMouseEvent *event);
    void release(QMouseEvent *event);
    void hover(QPoint point);
    // The snap helper for a drag: the page, the frames not dragged, the
    // guides.
    composer::SnapHelper snapHelper() const;
    void moveTo(QPoint global, bool snap);
    void resizeTo(QPoint global, bool snap);
    void endDrag();

    composer::PublicationDocument &document_;
    composer::Publication &publication_;
    FrameSelection &selection_;
    const composer::SnapOptions &snap_;
    const Guides &guides_;
    Pasteboard *board_;

    Drag drag_ = Drag::None;
    Drag pending_ = Drag::None;  // what a pending press becomes once the mouse moves
    QPoint pressed_;        // on the board
    QPoint pressedGlobal_;  // on the screen: the board may grow while dragging
    int gesture_ = 0;
    int edges_ = 0;                    // a resize's, as SnapEdge
    SnippetFrame *grabbed_ = nullptr;  // the frame pressed on
    std::map<int, composer::Inches> start_;  // by number, where the drag began
    std::optional<composer::SnapHelper> helper_;
    bool adding_ = false;  // a band with Shift or Ctrl adds to the selection
};

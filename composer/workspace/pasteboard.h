// SPDX-License-Identifier: Apache-2.0
// The pasteboard: the desk a page lies on in its tab. It reaches past the
// page on every side as far as the page's frames do, and a little more, so
// a frame placed partly off the page is drawn whole, at its real inches, as
// layout programs draw it. It holds the page panel (the page as it will
// print), the frames over it (PageTab stacks them as the page prints them),
// and above everything an overlay that draws the grid, the guides, the
// lines a snap holds to and the rubber band. The overlay takes no mouse
// events: the page's FrameTool takes them from the board and its frames.
#pragma once

#include "model/geometry.h"
#include "model/snapping.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class Guides;
class BoardOverlay;

namespace composer {
class Page;
}

// The page as it will print once its preview has come, white paper with
// its caption, faint, in the middle until then; a lowered bevel round it.
class PagePanel : public QWidget {
public:
    explicit PagePanel(QWidget *parent);
    void setPreview(const QImage &image);
    const QImage &preview() const { return preview_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage preview_;
};

class Pasteboard : public QWidget {
public:
    Pasteboard(const composer::Page &page, QWidget *parent);

    PagePanel *panel() const { return panel_; }
    // The page shown on the panel as it is now.
    composer::PageScale scale() const;
    // The panel's top-left corner on the board.
    QPoint pageOrigin() const;
    // A snippet's box on the board, whole, from its inches.
    QRect boxOf(const composer::Inches &inches) const;
    // The page's inches at a point of the board: x from the paper's left
    // edge, y up from its bottom edge.
    QPointF inchesAt(QPointF point) const;
    // How many pixels of the board an inch takes, across and up.
    double pixelsPerInchX() const;
    double pixelsPerInchY() const;
    // Where a line lies on the board: the x of a vertical line, the y of a
    // horizontal one.
    double pixelOf(const composer::SnapLine &line) const;
    // The board's size and the page's place on it.
    void place(QSize board, QRect page);

    // What the overlay draws. The guides and the options are read whenever
    // it draws.
    void setGuides(const Guides *guides);
    void setSnapOptions(const composer::SnapOptions *options);
    void showSnapLines(const std::vector<composer::SnapLine> &lines);
    const std::vector<composer::SnapLine> &snapLines() const { return snapLines_; }
    // The rubber band while it is dragged; an empty rectangle for none.
    void showBand(const QRect &band);
    // A guide while it is dragged out of a ruler or moved.
    void showDraggedGuide(const std::optional<composer::SnapLine> &guide);
    // The overlay over every frame again, after the frames were stacked.
    void raiseOverlay();
    // Told where the pointer is over the board, in the page's inches, or
    // that it left: the rulers show it.
    void setPointerHook(std::function<void(std::optional<QPointF>)> hook) { pointerHook_ = std::move(hook); }
    void showPointer(std::optional<QPointF> at)
    {
        if (pointerHook_)
            pointerHook_(at ? std::optional<QPointF>(inchesAt(*at)) : std::nullopt);
    }

private:
    friend class BoardOverlay;
    const composer::Page &page_;
    PagePanel *panel_;
    BoardOverlay *overlay_;
    const Guides *guides_ = nullptr;
    const composer::SnapOptions *options_ = nullptr;
    std::vector<composer::SnapLine> snapLines_;
    QRect band_;
    std::optional<composer::SnapLine> draggedGuide_;
    std::function<void(std::optional<QPointF>)> pointerHook_;
};

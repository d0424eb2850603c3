// SPDX-License-Identifier: Apache-2.0
// A ruler along the page shown in a tab: inches from the paper's left edge
// (across the top) or up from its bottom edge (down the left side), with
// ticks every eighth, quarter or half inch as the zoom leaves room for, a
// mark where the pointer is, and the guides' marks. A guide is dragged out
// of a ruler onto the page, or dragged back into it to take it away; a
// drag that starts on a guide's mark moves that guide.
#pragma once

#include "model/snapping.h"

#include <QWidget>

#include <optional>

class Guides;
class Pasteboard;

class Ruler : public QWidget {
public:
    // Across the top (horizontal) shows x; down the side, y. The board is
    // the tab's; area is the widget its visible part shows in (the
    // viewport): the ruler follows its scrolling.
    Ruler(Qt::Orientation orientation, Pasteboard *board, QWidget *area, Guides &guides, QWidget *parent);

    static constexpr int thickness = 18;
    // The pointer's inches along this ruler, or none when it is off the
    // board.
    void showPointer(std::optional<double> inches);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Where inches along the ruler lie on it, in its own pixels; and back.
    double pixelOf(double inches) const;
    double inchesAt(QPoint onRuler) const;
    // The guide the drag makes: a vertical line from the top ruler.
    composer::SnapLine::Axis axis() const;
    // Where a point of the ruler is in the page's inches, across the ruler:
    // where a guide dragged out of it lies.
    std::optional<double> guideAt(QPoint global) const;

    Qt::Orientation orientation_;
    Pasteboard *board_;
    QWidget *area_;
    Guides &guides_;
    std::optional<double> pointer_;
    bool dragging_ = false;
    int moving_ = -1;  // the guide a drag moves, or -1 for a new one
};

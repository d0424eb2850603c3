// SPDX-License-Identifier: Apache-2.0
// Snapping: where a frame that is dragged or resized comes to rest when one
// of its edges or centre lines comes near a line worth lining up with: the
// page's edges and centre lines, the edges and centre lines of the other
// frames, the guides, and the lines of a grid. Everything is in the page's
// inches (x from the left, y up from the bottom), so that the rules are
// tested without a screen; every tool that drags a frame asks this one
// helper, and shows the lines it reports while the snap holds.
#pragma once

#include "model/geometry.h"

#include <vector>

namespace composer {

// What a drag snaps to; kept by the workspace and saved in its settings.
struct SnapOptions {
    bool toObjects = true;  // the page, the other frames and the guides
    bool toGrid = false;
    double gridStep = 0.25;  // inches, from the page's bottom-left corner
    bool operator==(const SnapOptions &) const = default;
};

// A line across the page: x = at for a vertical line, y = at for a
// horizontal one. A guide is one, and so is what a snap holds to.
struct SnapLine {
    enum class Axis { Vertical, Horizontal };
    Axis axis = Axis::Vertical;
    double at = 0;
    bool operator==(const SnapLine &) const = default;
};

// The sides of a frame that a resize drags.
enum SnapEdge { SnapLeft = 1, SnapRight = 2, SnapBottom = 4, SnapTop = 8 };

class SnapHelper {
public:
    // page is the paper in page inches: its corner and size.
    SnapHelper(const Inches &page, const SnapOptions &options);

    // Another frame, whose edges and centre lines are lines to snap to.
    void addFrame(const Inches &frame);
    void addGuide(const SnapLine &guide);

    struct Result {
        Inches rect;
        // The lines the result lies on, for the view to show.
        std::vector<SnapLine> lines;
    };
    // A frame moved to rect: shifted, as a whole, so that the edge or
    // centre line nearest to a line lies on it, when that is at most
    // tolerance inches away (on each axis on its own).
    Result move(const Inches &rect, double tolerance) const;
    // A frame resized to rect by the edges given (SnapEdge): each dragged
    // edge lies on the nearest line within tolerance; the others stay.
    Result resize(const Inches &rect, int edges, double tolerance) const;

private:
    struct Snap {
        double shift = 0;
        double distance = 0;
        bool found = false;
    };
    // The nearest line to value among the targets of one axis (and the
    // grid's), within tolerance.
    Snap nearest(const std::vector<double> &targets, double origin, double value, double tolerance,
                 bool grid) const;
    void sort() const;
    void linesAt(const std::vector<double> &targets, double origin, SnapLine::Axis axis,
                 const std::vector<std::pair<double, bool>> &values, std::vector<SnapLine> &lines) const;

    Inches page_;
    SnapOptions options_;
    mutable std::vector<double> xs_;
    mutable std::vector<double> ys_;
    mutable bool sorted_ = true;
};

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
#include "model/snapping.h"

#include <algorithm>
#include <cmath>

namespace composer {

namespace {

// Closer than this, an edge lies on a line: far below anything a place is
// written with.
constexpr double onLine = 1e-6;

}  // namespace

// The page's own lines are added first, so a drag on an empty page still snaps to its edges and
// centre lines.
SnapHelper::SnapHelper(const Inches &page, const SnapOptions &options) : page_(page), options_(options)
{
    // The page's edges and centre lines.
    addFrame(page);
}

void SnapHelper::addFrame(const Inches &frame)
{
    // A non-finite frame is skipped, because a NaN in the line lists would break the ordering that
    // std::sort and lower_bound rely on.
    if (!isFinite(frame))
        return;
    // There are three lines per axis; for example, x 1 and width 2 give 1, 2 and 3.
    xs_.insert(xs_.end(), {frame.x, frame.x + frame.width / 2, frame.x + frame.width});
    ys_.insert(ys_.end(), {frame.y, frame.y + frame.height / 2, frame.y + frame.height});
    // Each addition marks the lists unsorted, and the next move or resize sorts them again.
    sorted_ = false;
}

void SnapHelper::addGuide(const SnapLine &guide)
{
    if (!std::isfinite(guide.at))
        return;
    (guide.axis == SnapLine::Axis::Vertical ? xs_ : ys_).push_back(guide.at);
    sorted_ = false;
}

void SnapHelper::sort() const
{
    // Once, before the first question of a drag: each mouse move then
    // costs a search, not a pass over every frame of the page.
    if (sorted_)
        return;
    // Sorting is what lets nearest find the neighbours with lower_bound; removing duplicates keeps
    // the lists short when frames share edges.
    for (std::vector<double> *lines : {&xs_, &ys_}) {
        std::sort(lines->begin(), lines->end());
        lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
    }
    sorted_ = true;
}

SnapHelper::Snap SnapHelper::nearest(const std::vector<double> &targets, double origin, double value,
                                     double tolerance, bool grid) const
{
    Snap best;
    auto consider = [&](double target) {
        const double distance = std::fabs(target - value);
        // The distance test includes tolerance itself, and on a tie the first candidate considered
        // is kept.
        if (distance <= tolerance && (!best.found || distance < best.distance))
            best = Snap{target - value, distance, true};
    };
    if (options_.toObjects) {
        // In the sorted list only the first line at or above value and the one just before it can
        // be nearest, so two checks replace a full pass.
        const auto after = std::lower_bound(targets.begin(), targets.end(), value);
        if (after != targets.end())
            consider(*after);
        if (after != targets.begin())
            consider(*(after - 1));
    }
    if (grid && options_.toGrid && options_.gridStep > 0)
        consider(origin + std::round((value - origin) / options_.gridStep) * options_.gridStep);
    return best;
}

void SnapHelper::linesAt(const std::vector<double> &targets, double origin, SnapLine::Axis axis,
                         const std::vector<std::pair<double, bool>> &values, std::vector<SnapLine> &lines) const
{
    for (const auto &[value, grid] : values) {
        // With the tolerance set to onLine, only lines the result truly lies on are reported, not
        // lines that are merely near.
        const Snap snap = nearest(targets, origin, value, onLine, grid);
        if (!snap.found)
            continue;
        const SnapLine line{axis, value + snap.shift};
        // A line is listed once even when two values lie on it, as with a frame of zero width.
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(line);
    }
}

SnapHelper::Result SnapHelper::move(const Inches &rect, double tolerance) const
{
    Result result{rect, {}};
    // When both kinds of snapping are off, or the rect is not finite, the rect comes back
    // unchanged with no lines.
    if ((!options_.toObjects && !options_.toGrid) || !isFinite(rect))
        return result;
    sort();
    // The edges snap to the grid; the centre lines only to objects, whose
    // centres are lines of their own.
    const std::vector<std::pair<double, bool>> xs{
        {rect.x, true}, {rect.x + rect.width / 2, false}, {rect.x + rect.width, true}};
    const std::vector<std::pair<double, bool>> ys{
        {rect.y, true}, {rect.y + rect.height / 2, false}, {rect.y + rect.height, true}};
    // The whole frame shifts by the move of whichever value is closest to a line; for example, a
    // left edge 0.05 away and a centre 0.02 away give a shift of 0.02.
    auto best = [&](const std::vector<double> &targets, double origin,
                    const std::vector<std::pair<double, bool>> &values) {
        Snap chosen;
        for (const auto &[value, grid] : values) {
            const Snap snap = nearest(targets, origin, value, tolerance, grid);
            if (snap.found && (!chosen.found || snap.distance < chosen.distance))
                chosen = snap;
        }
        return chosen.shift;
    };
    result.rect.x += best(xs_, page_.x, xs);
    result.rect.y += best(ys_, page_.y, ys);
    const Inches &r = result.rect;
    // The lines are taken from the shifted rect, so they can include lines other than the one
    // snapped to, whenever those lines coincide.
    linesAt(xs_, page_.x, SnapLine::Axis::Vertical, {{r.x, true}, {r.x + r.width / 2, false}, {r.x + r.width, true}},
            result.lines);
    linesAt(ys_, page_.y, SnapLine::Axis::Horizontal,
            {{r.y, true}, {r.y + r.height / 2, false}, {r.y + r.height, true}}, result.lines);
    return result;
}

SnapHelper::Result SnapHelper::resize(const Inches &rect, int edges, double tolerance) const
{
    Result result{rect, {}};
    if ((!options_.toObjects && !options_.toGrid) || !isFinite(rect))
        return result;
    sort();
    Inches &r = result.rect;
    std::vector<std::pair<double, bool>> xs;
    std::vector<std::pair<double, bool>> ys;
    // When both left and right are set, only left is snapped; the same holds for bottom over top.
    if (edges & SnapLeft) {
        const double right = r.x + r.width;
        // The right edge stays put because the width is recomputed; for example, right 5 and x
        // 1.03 snapping to 1.0 give width 4.0.
        r.x += nearest(xs_, page_.x, r.x, tolerance, true).shift;
        r.width = right - r.x;
        xs.emplace_back(r.x, true);
    } else if (edges & SnapRight) {
        // Only the width changes here; x stays as it was.
        r.width += nearest(xs_, page_.x, r.x + r.width, tolerance, true).shift;
        xs.emplace_back(r.x + r.width, true);
    }
    if (edges & SnapBottom) {
        const double top = r.y + r.height;
        r.y += nearest(ys_, page_.y, r.y, tolerance, true).shift;
        r.height = top - r.y;
        ys.emplace_back(r.y, true);
    } else if (edges & SnapTop) {
        r.height += nearest(ys_, page_.y, r.y + r.height, tolerance, true).shift;
        ys.emplace_back(r.y + r.height, true);
    }
    // Lines are reported only for the edges that were dragged.
    linesAt(xs_, page_.x, SnapLine::Axis::Vertical, xs, result.lines);
    linesAt(ys_, page_.y, SnapLine::Axis::Horizontal, ys, result.lines);
    return result;
}

}  // namespace composer

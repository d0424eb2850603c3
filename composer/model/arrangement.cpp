// SPDX-License-Identifier: Apache-2.0
#include "model/arrangement.h"

#include <algorithm>
#include <numeric>

namespace composer {

Inches boundsOf(const std::vector<Inches> &rects)
{
    // With no rectangles there is no first one to start from.
    if (rects.empty())
        return {};
    // The bounds start from the first rectangle rather than from a sentinel; the loop then looks
    // at that rectangle again, which changes nothing.
    double left = rects.front().x;
    double bottom = rects.front().y;
    double right = left + rects.front().width;
    double top = bottom + rects.front().height;
    for (const Inches &r : rects) {
        left = std::min(left, r.x);
        bottom = std::min(bottom, r.y);
        right = std::max(right, r.x + r.width);
        top = std::max(top, r.y + r.height);
    }
    // Example: (0,0,1,1) and (2,3,1,2) give left 0, bottom 0, right 3 and top 5, so the result is
    // (0,0,3,5).
    return Inches{left, bottom, right - left, top - bottom};
}

std::vector<Inches> aligned(const std::vector<Inches> &rects, Alignment alignment, const Inches &reference)
{
    std::vector<Inches> placed = rects;
    for (Inches &r : placed) {
        switch (alignment) {
        case Alignment::Left:
            r.x = reference.x;
            break;
        case Alignment::Centre:
            // Example: a reference at x 1 with width 6 and a rectangle of width 2 give x = 1 + (6
            // − 2)/2 = 3.
            r.x = reference.x + (reference.width - r.width) / 2;
            break;
        case Alignment::Right:
            r.x = reference.x + reference.width - r.width;
            break;
        case Alignment::Bottom:
            r.y = reference.y;
            break;
        case Alignment::Middle:
            r.y = reference.y + (reference.height - r.height) / 2;
            break;
        case Alignment::Top:
            // y is the bottom edge and grows upwards, so a rectangle's top meets the reference's
            // top when its y is the reference's top minus its own height.
            r.y = reference.y + reference.height - r.height;
            break;
        }
    }
    return placed;
}

std::vector<Inches> spread(const std::vector<Inches> &rects, Spread direction)
{
    std::vector<Inches> placed = rects;
    // With one or two rectangles, there is none between the outermost ones to move.
    if (rects.size() < 3)
        return placed;
    const bool across = direction == Spread::Horizontally;
    auto start = [across](const Inches &r) { return across ? r.x : r.y; };
    auto length = [across](const Inches &r) { return across ? r.width : r.height; };
    std::vector<std::size_t> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    // Ties keep the order the rectangles came in, so the result does not
    // depend on how the sort treats them.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return start(rects[a]) + length(rects[a]) / 2 < start(rects[b]) + length(rects[b]) / 2;
    });
    const Inches &first = rects[order.front()];
    const Inches &last = rects[order.back()];
    double lengths = 0;
    for (std::size_t i : order)
        lengths += length(rects[i]);
    const double span = start(last) + length(last) - start(first);
    // Example: widths 1, 1 and 1 at x 0, 1.5 and 5 give a span of 6, a total length of 3 and a gap
    // of (6 − 3)/2 = 1.5, so the rectangles go to x 0, 2.5 and 5.
    const double gap = (span - lengths) / static_cast<double>(rects.size() - 1);
    double at = start(first);
    for (std::size_t i : order) {
        (across ? placed[i].x : placed[i].y) = at;
        at += length(rects[i]) + gap;
    }
    return placed;
}

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
// Lining frames up and spacing them out, in the page's inches: where each
// of several rectangles goes when they are aligned on one line of a
// reference (the rectangle around them all, or the page), or spread evenly
// between the two outermost. Only places change; sizes stay.
#pragma once

#include "model/geometry.h"

#include <vector>

namespace composer {

enum class Alignment { Left, Centre, Right, Top, Middle, Bottom };
enum class Spread { Horizontally, Vertically };

// The smallest rectangle that holds them all; an empty one for none.
Inches boundsOf(const std::vector<Inches> &rects);

// Each rectangle moved across (left, centre, right) or up and down (top,
// middle, bottom) so that its edge or centre line lies on the same line of
// the reference.
std::vector<Inches> aligned(const std::vector<Inches> &rects, Alignment alignment, const Inches &reference);

// The rectangles in the order of their centres, the first and the last
// where they are, the others moved so that the gaps between neighbours are
// equal. Fewer than three stay where they are.
std::vector<Inches> spread(const std::vector<Inches> &rects, Spread direction);

}  // namespace composer

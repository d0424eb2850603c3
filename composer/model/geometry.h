// Conversions between a snippet window's pixels on its page panel and the
// inches written into the sim, and the page panel's own size in its tab.
#pragma once

#include <QRect>
#include <QSize>

namespace composer {

struct Inches {
    double x = 0;  // from the page's left edge
    double y = 0;  // from the page's bottom edge, upwards
    double width = 0;
    double height = 0;
};

// The page in inches (W, H) and its panel in pixels (PW, PH).
struct PageScale {
    double widthInches = 0;
    double heightInches = 0;
    QSize panel;
};

// Exact, unrounded inches of a window rectangle (left, top, width, height
// relative to the page's top-left corner).
Inches inchesOf(const QRect &window, const PageScale &page);

// The window rectangle for inch values: sizes and the left edge rounded to
// whole pixels (ties to even), the top measured down from the panel's
// bottom. A window that would start above the panel loses that part of its
// height; one that would start left of it is moved to the left edge. The
// right and bottom edges are not clipped.
QRect pixelsOf(const Inches &inches, const PageScale &page);

// The page panel for a page of W by H inches in a tab whose client area is
// SW by SH pixels: it spans the tab's width (landscape) or height (portrait)
// and shrinks to fit when that would overflow the other side.
QSize panelSize(double widthInches, double heightInches, QSize tabArea);

}  // namespace composer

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
    bool operator==(const Inches &) const = default;
};

// The page in inches (W, H) and its panel in pixels (PW, PH). A page whose
// paper does not start at 0, 0 shows from its paper's corner: inches are
// page coordinates, the panel shows the paper.
struct PageScale {
    double widthInches = 0;
    double heightInches = 0;
    QSize panel;
    double originX = 0;
    double originY = 0;
};

// Exact, unrounded inches of a window rectangle (left, top, width, height
// relative to the page's top-left corner).
Inches inchesOf(const QRect &window, const PageScale &page);

// The rectangle inch values cover on the panel: sizes and the left edge
// rounded to whole pixels (ties to even), the top measured down from the
// panel's bottom. It may reach past any edge of the panel.
QRect placedPixels(const Inches &inches, const PageScale &page);

// The window rectangle for inch values, as placedPixels but clipped at the
// top and left: a window that would start above the panel loses that part
// of its height; one that would start left of it is moved to the left edge.
// The right and bottom edges are not clipped. Only what is shown is
// clipped; the inches stay as they are.
QRect pixelsOf(const Inches &inches, const PageScale &page);

// The page panel for a page of W by H inches in a tab whose client area is
// SW by SH pixels: it spans the tab's width (landscape) or height (portrait)
// and shrinks to fit when that would overflow the other side.
QSize panelSize(double widthInches, double heightInches, QSize tabArea);

}  // namespace composer

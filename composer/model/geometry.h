// SPDX-License-Identifier: Apache-2.0
// Conversions between a snippet window's pixels on its page panel and the
// inches written into the sim, and the page panel's own size in its tab.
#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>

#include <array>

namespace composer {

struct Inches {
    double x = 0;  // from the page's left edge
    double y = 0;  // from the page's bottom edge, upwards
    double width = 0;
    double height = 0;
    bool operator==(const Inches &) const = default;
};

// Whether each of the four is a number: no infinity, nothing undefined.
bool isFinite(const Inches &inches);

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

// How a page is shown: whole in the part of its tab that is visible (the
// default), as wide as that part, or at a percentage of its size, 100 %
// being an inch of the page for each logical inch of the screen. A zoom is
// a view of the page only: no inch value depends on it.
struct Zoom {
    enum class Mode { FitPage, FitWidth, Percent };
    Mode mode = Mode::FitPage;
    int percent = 100;  // for Mode::Percent
    bool operator==(const Zoom &) const = default;
};

// The percentages the zoom steps through (Ctrl++, Ctrl+-, Ctrl+wheel).
inline constexpr std::array<int, 8> zoomSteps{50, 75, 100, 125, 150, 200, 300, 400};
// The next step above or below a page shown at percent; at either end the
// last step.
int zoomStepIn(double percent);
int zoomStepOut(double percent);

// The page panel for a page of W by H inches at a zoom. area is the part of
// the tab that shows the page when it has no scroll bars, scrollBarWidth
// what a vertical scroll bar takes from its width, pixelsPerInch the
// screen's logical resolution. Fitting the width leaves room for the
// vertical scroll bar that a page taller than the area needs, so the page
// never needs a horizontal one as well.
QSize zoomedPanelSize(double widthInches, double heightInches, const Zoom &zoom, QSize area, int scrollBarWidth,
                      QSizeF pixelsPerInch);
// The percentage a panel of that width shows its page at.
double zoomPercentOf(int panelWidth, double widthInches, double pixelsPerInch);

}  // namespace composer

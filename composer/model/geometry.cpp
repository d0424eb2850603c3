// SPDX-License-Identifier: Apache-2.0
#include "model/geometry.h"

#include "model/numbers.h"

#include <algorithm>
#include <cmath>

namespace composer {

namespace {

// Pixel values stay far inside int's range, so a page of almost no size or
// a huge inch value cannot make the rectangle's arithmetic overflow.
constexpr int pixelLimit = 1 << 22;

// Rounds ties to even before clamping, so 2.5 gives 2 and 3.5 gives 4, and the result always lies
// within ±4194304.
int pixels(double value)
{
    return std::clamp(roundEven(value), -pixelLimit, pixelLimit);
}

// A panel's side: at least a pixel, and far below what a widget may be,
// however large the page or the zoom.
int side(double value)
{
    // Clamps to 1 through 1048576, so a tiny page never gives an empty panel and a huge zoom never
    // gives a panel too large for a widget.
    return std::clamp(pixels(value), 1, 1 << 20);
}

}  // namespace

bool isFinite(const Inches &inches)
{
    return std::isfinite(inches.x) && std::isfinite(inches.y) && std::isfinite(inches.width) &&
           std::isfinite(inches.height);
}

// Flips the vertical axis: the window's bottom pixel row, counted up from the panel's bottom,
// becomes y. For an 8.5 by 10.5 inch page on an 850 by 1050 panel, a window at left 100, top 50,
// height 200 gives x 1.0, y 10.5 * (1050 - 50 - 200) / 1050 = 8.0, height 2.0.
Inches inchesOf(const QRect &window, const PageScale &page)
{
    const double pw = page.panel.width();
    const double ph = page.panel.height();
    Inches in;
    in.x = page.originX + page.widthInches * window.left() / pw;
    in.y = page.originY + page.heightInches * (ph - window.top() - window.height()) / ph;
    in.width = window.width() * page.widthInches / pw;
    in.height = window.height() * page.heightInches / ph;
    return in;
}

// The inverse of inchesOf with rounding. Tracing back y 8.0 and height 2.0 on the same panel gives
// height 200, bottom 800 pixels up, top 1050 - 800 - 200 = 50. Each value is rounded on its own,
// so the right and bottom edges can differ by a pixel from rounding those edges directly.
QRect placedPixels(const Inches &inches, const PageScale &page)
{
    const double pw = page.panel.width();
    const double ph = page.panel.height();
    const double w = page.widthInches;
    const double h = page.heightInches;
    const int width = pixels(pw * inches.width / w);
    const int height = pixels(ph * inches.height / h);
    const int left = pixels(pw * (inches.x - page.originX) / w);
    const int top = page.panel.height() - pixels(ph * (inches.y - page.originY) / h) - height;
    return QRect(left, top, width, height);
}

// For example, a placed top of -30 with height 200 becomes top 0 with height 170, while a negative
// left keeps its width.
QRect pixelsOf(const Inches &inches, const PageScale &page)
{
    const QRect placed = placedPixels(inches, page);
    int left = placed.left();
    int top = placed.top();
    int height = placed.height();
    if (top < 0) {
        height += top;
        top = 0;
    }
    if (left < 0)
        left = 0;
    return QRect(left, top, placed.width(), height);
}

// A page 11 by 8.5 inches (r about 1.294) in an 800 by 500 tab would be 618 pixels high at full
// width, which is too tall, so it becomes 647 by 500. A square page takes the portrait branch.
QSize panelSize(double widthInches, double heightInches, QSize tabArea)
{
    const double sw = tabArea.width();
    const double sh = tabArea.height();
    const double r = widthInches / heightInches;
    if (r > 1) {
        const int height = pixels(sw / r);
        if (height > tabArea.height())
            return QSize(pixels(r * sh), tabArea.height());
        return QSize(tabArea.width(), height);
    }
    const int width = pixels(r * sh);
    if (width > tabArea.width())
        return QSize(tabArea.width(), pixels(sw / r));
    return QSize(width, tabArea.height());
}

// For 99.7 the first step above 100.2 is 125, while 99.4 gives 100. At 400 or more, the result
// stays 400.
int zoomStepIn(double percent)
{
    // Half a percent either way is the step itself: a panel's whole pixels
    // rarely give a step exactly.
    for (int step : zoomSteps)
        if (step > percent + 0.5)
            return step;
    return zoomSteps.back();
}

// For 100.3 the first step below 99.8 is 75; at or below 50.5, the result stays 50.
int zoomStepOut(double percent)
{
    for (auto it = zoomSteps.rbegin(); it != zoomSteps.rend(); ++it)
        if (*it < percent - 0.5)
            return *it;
    return zoomSteps.front();
}

QSize zoomedPanelSize(double widthInches, double heightInches, const Zoom &zoom, QSize area, int scrollBarWidth,
                      QSizeF pixelsPerInch)
{
    // Each side is at least one pixel, so the fitting branches never work with an empty area.
    const QSize room(std::max(1, area.width()), std::max(1, area.height()));
    switch (zoom.mode) {
    case Zoom::Mode::FitPage: {
        const QSize fitted = panelSize(widthInches, heightInches, room);
        return QSize(std::clamp(fitted.width(), 1, room.width()), std::clamp(fitted.height(), 1, room.height()));
    }
    case Zoom::Mode::FitWidth: {
        int width = room.width();
        // When the page at full width is taller than the area, the vertical scroll bar will
        // appear, so its width is given up and the height is recomputed from the narrower width.
        if (side(width * heightInches / widthInches) > room.height())
            width = std::max(1, width - scrollBarWidth);
        return QSize(width, side(width * heightInches / widthInches));
    }
    case Zoom::Mode::Percent:
        break;
    }
    // Percent is clamped to 50–400; for example, 8.5 inches at 96 per inch and 150 % gives 1224
    // pixels.
    const double scale = std::clamp(zoom.percent, zoomSteps.front(), zoomSteps.back()) / 100.0;
    return QSize(side(widthInches * pixelsPerInch.width() * scale), side(heightInches * pixelsPerInch.height() * scale));
}

// A panel 816 pixels wide for 8.5 inches at 96 per inch gives 100.
double zoomPercentOf(int panelWidth, double widthInches, double pixelsPerInch)
{
    return 100.0 * panelWidth / (widthInches * pixelsPerInch);
}

}  // namespace composer

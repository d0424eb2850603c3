// SPDX-License-Identifier: Apache-2.0
#include "workspace/ruler.h"

#include "model/numbers.h"
#include "workspace/guides.h"
#include "workspace/pasteboard.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using composer::SnapLine;

namespace {

// A guide's mark is picked up this near, in pixels.
constexpr double nearGuide = 3;

}  // namespace

Ruler::Ruler(Qt::Orientation orientation, Pasteboard *board, QWidget *area, Guides &guides, QWidget *parent)
    : QWidget(parent), orientation_(orientation), board_(board), area_(area), guides_(guides)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("horizontalRuler")
                                                : QStringLiteral("verticalRuler"));
    setAccessibleName(orientation == Qt::Horizontal ? QStringLiteral("Ruler across the page")
                                                    : QStringLiteral("Ruler up the page"));
    setToolTip(QStringLiteral("Inches of the page. Drag a guide out of the ruler onto the page; drag it back to "
                              "take it away."));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // Repaints whenever the guides change, so the blue marks on the ruler follow guides added,
    // moved or removed anywhere.
    connect(&guides_, &Guides::changed, this, qOverload<>(&QWidget::update));
}

composer::SnapLine::Axis Ruler::axis() const
{
    // A ruler lying across the page measures x, so the guides it makes and picks up are vertical
    // lines; the upright ruler makes horizontal ones.
    return orientation_ == Qt::Horizontal ? SnapLine::Axis::Vertical : SnapLine::Axis::Horizontal;
}

double Ruler::pixelOf(double inches) const
{
    // The line's pixel on the board, moved into the ruler's own coordinates by where the board's
    // top-left corner lands on the ruler.
    const double onBoard = board_->pixelOf(SnapLine{axis(), inches});
    // The ruler is no ancestor of the board: through the screen.
    const QPoint shift = mapFromGlobal(board_->mapToGlobal(QPoint(0, 0)));
    return orientation_ == Qt::Horizontal ? onBoard + shift.x() : onBoard + shift.y();
}

double Ruler::inchesAt(QPoint onRuler) const
{
    // The reverse of pixelOf: a ruler point goes through the screen onto the board and then into
    // inches, and only the coordinate along the ruler is kept.
    const QPointF onBoard = board_->mapFromGlobal(mapToGlobal(onRuler));
    const QPointF inches = board_->inchesAt(onBoard);
    return orientation_ == Qt::Horizontal ? inches.x() : inches.y();
}

std::optional<double> Ruler::guideAt(QPoint global) const
{
    // Only over the part of the page area that shows the board.
    if (!area_->rect().contains(area_->mapFromGlobal(global)))
        return std::nullopt;
    const QPointF inches = board_->inchesAt(board_->mapFromGlobal(global));
    // To the hundredth of an inch, as places are written.
    const double at = orientation_ == Qt::Horizontal ? inches.x() : inches.y();
    // For example, 2.346 inches becomes 234.6, rounds to 235, and gives 2.35.
    return std::round(at * 100) / 100;
}

void Ruler::showPointer(std::optional<double> inches)
{
    // Repaints only on a real change; two empty optionals compare equal, so a pointer that leaves
    // twice repaints once.
    if (inches == pointer_)
        return;
    pointer_ = inches;
    update();
}

void Ruler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool across = orientation_ == Qt::Horizontal;
    const int length = across ? width() : height();
    painter.setPen(palette().color(QPalette::Mid));
    if (across)
        painter.drawLine(0, height() - 1, width(), height() - 1);
    else
        painter.drawLine(width() - 1, 0, width() - 1, height());
    // A mark across the ruler at a pixel along it, from depth to its edge
    // by the page.
    auto mark = [&painter, across](double pixel, int depth) {
        if (across)
            painter.drawLine(QPointF(pixel, depth), QPointF(pixel, thickness));
        else
            painter.drawLine(QPointF(depth, pixel), QPointF(thickness, pixel));
    };
    const double perInch = across ? board_->pixelsPerInchX() : board_->pixelsPerInchY();
    // A page with no width or height gives zero pixels per inch; the negated test also stops on
    // NaN, before the doubling loops below could run forever.
    if (!(perInch > 0))
        return;
    // Ticks no closer than four pixels; a number on every inch that leaves
    // room for one, or every so many.
    double tick = 1.0 / 8;
    // For example, at 20 pixels per inch an eighth is 2.5 pixels, so ticks become quarters (5
    // pixels); 20 is under 28, so labelEvery becomes 2 and only even inches are numbered.
    while (tick * perInch < 4)
        tick *= 2;
    int labelEvery = 1;
    while (labelEvery * perInch < 28)
        labelEvery *= 2;
    // The ruler's two ends in inches; min and max are needed because the upright ruler counts up
    // from the paper's bottom, so its top end has the larger value.
    const double from = std::min(inchesAt(QPoint(0, 0)), inchesAt(across ? QPoint(length, 0) : QPoint(0, length)));
    const double to = std::max(inchesAt(QPoint(0, 0)), inchesAt(across ? QPoint(length, 0) : QPoint(0, length)));
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    painter.setPen(palette().color(QPalette::ButtonText));
    // Starts at the last tick at or before the ruler's start; the 1e-9 tolerances below decide
    // which ticks count as whole or half inches.
    for (double at = std::floor(from / tick) * tick; at <= to; at += tick) {
        const double pixel = std::floor(pixelOf(at)) + 0.5;
        const double whole = std::round(at);
        const bool inch = std::fabs(at - whole) < 1e-9;
        const bool half = std::fabs(at * 2 - std::round(at * 2)) < 1e-9;
        const int size = inch ? thickness - 2 : half ? thickness / 2 : thickness / 4;
        mark(pixel, thickness - size);
        // In C++, -2 % 2 is 0, so inches left of or below the paper are numbered by the same rule.
        if (inch && static_cast<long long>(whole) % labelEvery == 0) {
            const QString number = QString::number(static_cast<long long>(whole));
            if (across)
                painter.drawText(QPointF(pixel + 2, 9), number);
            else
                painter.drawText(QPointF(1, pixel - 2), number);
        }
    }
    painter.setPen(QColor(0, 150, 215));
    for (const SnapLine &guide : guides_.lines()) {
        if (guide.axis == axis())
            mark(std::floor(pixelOf(guide.at)) + 0.5, 0);
    }
    if (pointer_) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        mark(std::floor(pixelOf(*pointer_)) + 0.5, 0);
    }
}

void Ruler::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    // Minus one means a new guide is being pulled out; otherwise it is the index of the guide
    // picked up, the last one within three pixels if several are that close.
    moving_ = -1;
    const double along = orientation_ == Qt::Horizontal ? event->position().x() : event->position().y();
    const std::vector<SnapLine> &lines = guides_.lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].axis == axis() && std::fabs(pixelOf(lines[i].at) - along) <= nearGuide)
            moving_ = static_cast<int>(i);
}

void Ruler::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_)
        return;
    const std::optional<double> at = guideAt(event->globalPosition().toPoint());
    // Outside the page area, no dashed guide shows, so the user can see that letting go there adds
    // nothing or takes the picked-up guide away.
    board_->showDraggedGuide(at ? std::optional<SnapLine>(SnapLine{axis(), *at}) : std::nullopt);
}

void Ruler::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    board_->showDraggedGuide(std::nullopt);
    const std::optional<double> at = guideAt(event->globalPosition().toPoint());
    // A picked-up guide moves to where it was dropped or is removed; a new one is added only if it
    // was dropped over the page area.
    if (moving_ >= 0 && at)
        guides_.replace(moving_, SnapLine{axis(), *at});
    else if (moving_ >= 0)
        guides_.removeAt(moving_);  // dropped back on the ruler, or off the page area
    else if (at)
        guides_.add(SnapLine{axis(), *at});
    // Cleared so the next press starts as a new guide unless it lands near an existing one.
    moving_ = -1;
}

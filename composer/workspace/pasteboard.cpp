// SPDX-License-Identifier: Apache-2.0
#include "workspace/pasteboard.h"

#include "model/publication.h"
#include "workspace/guides.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

using composer::SnapLine;

namespace {

const QColor guideColour(0, 150, 215);
const QColor snapColour(225, 0, 145);
const QColor gridColour(90, 130, 210, 70);
// Grid lines closer than this on the screen are drawn every so many steps
// only: the grid must not turn the page grey.
constexpr double closestGridLines = 8;

// A line's band on the board: what to draw again when it comes or goes.
QRect bandOf(const Pasteboard &board, const SnapLine &line)
{
    const int at = static_cast<int>(std::floor(board.pixelOf(line)));
    return line.axis == SnapLine::Axis::Vertical ? QRect(at - 1, 0, 3, board.height())
                                                 : QRect(0, at - 1, board.width(), 3);
}

}  // namespace

PagePanel::PagePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pagePanel"));
    setAccessibleName(QStringLiteral("The Page"));
    // Everything is painted here: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The board takes the mouse: a click on the page selects or starts a
    // rubber band there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setBackgroundRole(QPalette::Window);
}

namespace {

// Where two pictures of the page differ, in their pixels; the whole
// picture when they cannot be compared. A nudge changes a small part of
// the page, and only the frames over that part are painted again: a page
// of thousands of frames repaints in a moment.
QRect changedPart(const QImage &before, const QImage &after)
{
    if (before.isNull() || after.isNull() || before.size() != after.size() || before.format() != after.format())
        return after.isNull() ? before.rect() : after.rect();
    const qsizetype bytes = std::min(before.bytesPerLine(), after.bytesPerLine());
    const int pixelBytes = std::max(1, after.depth() / 8);
    int top = -1, bottom = -1, left = after.width(), right = -1;
    for (int y = 0; y < after.height(); ++y) {
        const uchar *a = before.constScanLine(y);
        const uchar *b = after.constScanLine(y);
        if (std::memcmp(a, b, size_t(bytes)) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        qsizetype first = 0;
        while (first < bytes && a[first] == b[first])
            ++first;
        qsizetype last = bytes - 1;
        while (last > first && a[last] == b[last])
            --last;
        left = std::min(left, int(first / pixelBytes));
        right = std::max(right, int(last / pixelBytes));
    }
    if (top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(std::min(right, after.width() - 1), bottom));
}

}  // namespace

void PagePanel::setPreview(const QImage &image)
{
    const QRect changed = changedPart(preview_, image);
    preview_ = image;
    if (changed.isEmpty())
        return;
    if (image.isNull() || changed == image.rect()) {
        update();
        return;
    }
    // From the picture's pixels to the panel's, a pixel wider each way for
    // the smoothing of a picture shown at another size.
    const double sx = width() / double(std::max(1, image.width()));
    const double sy = height() / double(std::max(1, image.height()));
    update(QRectF(changed.x() * sx, changed.y() * sy, (changed.width() + 1) * sx, (changed.height() + 1) * sy)
               .toAlignedRect()
               .adjusted(-2, -2, 2, 2));
}

void PagePanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (preview_.isNull()) {
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QColor(200, 200, 200));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("The Page"));
    } else {
        // The last preview fills the panel until the next one comes,
        // stretched for a moment after a zoom.
        if (preview_.size() != rect().size() * devicePixelRatioF())
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF shown = event->rect();
        const double sx = preview_.width() / double(std::max(1, width()));
        const double sy = preview_.height() / double(std::max(1, height()));
        painter.drawImage(shown, preview_,
                          QRectF(shown.x() * sx, shown.y() * sy, shown.width() * sx, shown.height() * sy));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

// Above the frames: the grid on the page, the guides, the lines a snap
// holds to, the rubber band.
class BoardOverlay : public QWidget {
public:
    explicit BoardOverlay(Pasteboard *board) : QWidget(board), board_(*board)
    {
        setObjectName(QStringLiteral("boardOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setClipRect(event->rect());
        const QRect page(board_.pageOrigin(), board_.panel()->size());
        if (board_.options_ && board_.options_->toGrid && board_.options_->gridStep > 0)
            drawGrid(painter, page.intersected(event->rect()));
        auto drawLine = [&](const SnapLine &line, const QPen &pen) {
            painter.setPen(pen);
            const double at = std::floor(board_.pixelOf(line)) + 0.5;
            if (line.axis == SnapLine::Axis::Vertical)
                painter.drawLine(QPointF(at, 0), QPointF(at, height()));
            else
                painter.drawLine(QPointF(0, at), QPointF(width(), at));
        };
        if (board_.guides_)
            for (const SnapLine &guide : board_.guides_->lines())
                drawLine(guide, QPen(guideColour, 1));
        if (board_.draggedGuide_)
            drawLine(*board_.draggedGuide_, QPen(guideColour, 1, Qt::DashLine));
        for (const SnapLine &line : board_.snapLines_)
            drawLine(line, QPen(snapColour, 1));
        if (!board_.band_.isEmpty()) {
            QColor fill = palette().color(QPalette::Highlight);
            fill.setAlpha(40);
            painter.fillRect(board_.band_, fill);
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
            painter.drawRect(board_.band_.adjusted(0, 0, -1, -1));
        }
    }

private:
    void drawGrid(QPainter &painter, const QRect &area)
    {
        if (area.isEmpty())
            return;
        const composer::PageScale scale = board_.scale();
        const double step = board_.options_->gridStep;
        const double across = step * board_.pixelsPerInchX();
        const double up = step * board_.pixelsPerInchY();
        if (!(across > 0) || !(up > 0))
            return;
        const int every = static_cast<int>(std::ceil(closestGridLines / std::min(across, up)));
        painter.setPen(QPen(gridColour, 1));
        const QPoint origin = board_.pageOrigin();
        // From the paper's bottom-left corner, as the snap counts them.
        const double bottom = origin.y() + scale.panel.height();
        const double stepX = across * every;
        const double stepY = up * every;
        for (double x = origin.x() + std::ceil((area.left() - origin.x()) / stepX) * stepX; x <= area.right();
             x += stepX)
            painter.drawLine(QPointF(std::floor(x) + 0.5, area.top()), QPointF(std::floor(x) + 0.5, area.bottom()));
        for (double y = bottom - std::ceil((bottom - area.bottom()) / stepY) * stepY; y >= area.top(); y -= stepY)
            painter.drawLine(QPointF(area.left(), std::floor(y) + 0.5), QPointF(area.right(), std::floor(y) + 0.5));
    }

    Pasteboard &board_;
};

Pasteboard::Pasteboard(const composer::Page &page, QWidget *parent) : QWidget(parent), page_(page)
{
    setObjectName(QStringLiteral("pasteboard"));
    // The desk beneath the page is darker than paper, so the page's edges
    // show, and a frame off the page stands out on it.
    setBackgroundRole(QPalette::Dark);
    setAutoFillBackground(true);
    // A click on the desk or the page takes the focus, so the page's keys
    // (paste, select all) reach the page area.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    panel_ = new PagePanel(this);
    overlay_ = new BoardOverlay(this);
}

composer::PageScale Pasteboard::scale() const
{
    return page_.scale(panel_->size());
}

QPoint Pasteboard::pageOrigin() const
{
    return panel_->pos();
}

QRect Pasteboard::boxOf(const composer::Inches &inches) const
{
    return composer::placedPixels(inches, scale()).translated(pageOrigin());
}

double Pasteboard::pixelsPerInchX() const
{
    const composer::PageScale s = scale();
    return s.widthInches > 0 ? s.panel.width() / s.widthInches : 0;
}

double Pasteboard::pixelsPerInchY() const
{
    const composer::PageScale s = scale();
    return s.heightInches > 0 ? s.panel.height() / s.heightInches : 0;
}

QPointF Pasteboard::inchesAt(QPointF point) const
{
    const composer::PageScale s = scale();
    const double x = s.originX + (point.x() - pageOrigin().x()) * s.widthInches / std::max(1, s.panel.width());
    const double y = s.originY + (pageOrigin().y() + s.panel.height() - point.y()) * s.heightInches /
                                     std::max(1, s.panel.height());
    return QPointF(x, y);
}

double Pasteboard::pixelOf(const SnapLine &line) const
{
    const composer::PageScale s = scale();
    if (line.axis == SnapLine::Axis::Vertical)
        return pageOrigin().x() + (line.at - s.originX) * pixelsPerInchX();
    return pageOrigin().y() + s.panel.height() - (line.at - s.originY) * pixelsPerInchY();
}

void Pasteboard::place(QSize board, QRect page)
{
    resize(board);
    panel_->setGeometry(page);
    overlay_->setGeometry(rect());
}

void Pasteboard::setGuides(const Guides *guides)
{
    guides_ = guides;
    if (guides)
        connect(guides, &Guides::changed, overlay_, qOverload<>(&QWidget::update));
    overlay_->update();
}

void Pasteboard::setSnapOptions(const composer::SnapOptions *options)
{
    options_ = options;
    overlay_->update();
}

void Pasteboard::showSnapLines(const std::vector<SnapLine> &lines)
{
    if (lines == snapLines_)
        return;
    for (const SnapLine &line : snapLines_)
        overlay_->update(bandOf(*this, line));
    snapLines_ = lines;
    for (const SnapLine &line : snapLines_)
        overlay_->update(bandOf(*this, line));
}

void Pasteboard::showBand(const QRect &band)
{
    const QRect normal = band.normalized();
    if (normal == band_)
        return;
    overlay_->update(band_.adjusted(-1, -1, 1, 1));
    band_ = normal;
    overlay_->update(band_.adjusted(-1, -1, 1, 1));
}

void Pasteboard::showDraggedGuide(const std::optional<SnapLine> &guide)
{
    if (guide == draggedGuide_)
        return;
    if (draggedGuide_)
        overlay_->update(bandOf(*this, *draggedGuide_));
    draggedGuide_ = guide;
    if (draggedGuide_)
        overlay_->update(bandOf(*this, *draggedGuide_));
}

void Pasteboard::raiseOverlay()
{
    overlay_->raise();
}

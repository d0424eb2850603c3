// SPDX-License-Identifier: Apache-2.0
#include "workspace/pagetab.h"

#include "model/publication.h"
#include "workspace/filelistmodel.h"
#include "workspace/pasteboard.h"
#include "workspace/ruler.h"
#include "workspace/snippetframe.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

PageTab::PageTab(const composer::Page &page, const composer::Zoom &zoom, QWidget *parent)
    : QScrollArea(parent), page_(page), zoom_(zoom)
{
    setObjectName(QStringLiteral("pageTab"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    // A page narrower than the tab stands in its middle, on the desk.
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    // Scroll bars only for a page larger than the visible area: the fitting
    // zooms size the page for the area without them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The desk beneath the page is darker than paper, so the page's edges
    // show whatever it holds.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    board_ = new Pasteboard(page, this);
    panel_ = board_->panel();
    setWidget(board_);
    marker_ = new QLabel(this);
    marker_->setObjectName(QStringLiteral("previewMarker"));
    marker_->setAccessibleDescription(QStringLiteral("Why the page could not be shown as it will print"));
    marker_->setTextFormat(Qt::PlainText);
    marker_->setStyleSheet(QStringLiteral(
        "QLabel { background: #ffe9a8; color: #6b1d00; border: 1px solid #c47f00; padding: 2px 5px; }"));
    marker_->hide();
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &PageTab::placeMarker);
}

void PageTab::addRulers(Guides &guides)
{
    setViewportMargins(Ruler::thickness, Ruler::thickness, 0, 0);
    across_ = new Ruler(Qt::Horizontal, board_, viewport(), guides, this);
    up_ = new Ruler(Qt::Vertical, board_, viewport(), guides, this);
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            across_->update();
            up_->update();
        });
    board_->setPointerHook([this](std::optional<QPointF> inches) {
        across_->showPointer(inches ? std::optional<double>(inches->x()) : std::nullopt);
        up_->showPointer(inches ? std::optional<double>(inches->y()) : std::nullopt);
    });
    placeRulers();
}

Ruler *PageTab::ruler(Qt::Orientation orientation) const
{
    return orientation == Qt::Horizontal ? across_ : up_;
}

void PageTab::placeRulers()
{
    if (!across_)
        return;
    const QRect shown = viewport()->geometry();
    across_->setGeometry(shown.left(), shown.top() - Ruler::thickness, shown.width(), Ruler::thickness);
    up_->setGeometry(shown.left() - Ruler::thickness, shown.top(), Ruler::thickness, shown.height());
    across_->update();
    up_->update();
}

QWidget *PageTab::panel() const
{
    return panel_;
}

Pasteboard *PageTab::board() const
{
    return board_;
}

composer::PageScale PageTab::scale() const
{
    return page_.scale(panel_->size());
}

void PageTab::layOut()
{
    // At the fitting zooms the page and its margin of desk fit the part of
    // the tab that shows them: every edge of the page stays on the screen,
    // and pages of one size get panels of one size.
    const QSize margins(2 * deskMargin, 2 * deskMargin);
    const QSize page = composer::zoomedPanelSize(page_.widthInches(), page_.heightInches(), zoom_,
                                                 maximumViewportSize() - margins,
                                                 verticalScrollBar()->sizeHint().width(),
                                                 QSizeF(logicalDpiX(), logicalDpiY()));
    // The desk reaches as far as the frames do, whole, and a margin more.
    const composer::PageScale scale = page_.scale(page);
    // A frame on the page has its tag and handles on the margin: only one
    // past it makes the desk larger than the margin.
    QRect reach = QRect(QPoint(0, 0), page).adjusted(-deskMargin, -deskMargin, deskMargin, deskMargin);
    const QList<SnippetFrame *> frames = board_->findChildren<SnippetFrame *>(Qt::FindDirectChildrenOnly);
    for (SnippetFrame *frame : frames)
        reach = reach.united(frame->reachOnPage(scale).adjusted(-4, -4, 4, 4));
    board_->place(reach.size(), QRect(-reach.topLeft(), page));
    for (SnippetFrame *frame : frames)
        frame->sync();
    placeMarker();
    placeRulers();
    emit laidOut(this);
}

void PageTab::zoomAround(QPoint anchor)
{
    const QSize before = panel_->size();
    const QPoint onPanel = panel_->mapFrom(viewport(), anchor);
    const double fx = onPanel.x() / double(std::max(1, before.width()));
    const double fy = onPanel.y() / double(std::max(1, before.height()));
    layOut();
    const QPoint origin = panel_->pos();  // on the board
    horizontalScrollBar()->setValue(origin.x() + qRound(fx * panel_->width()) - anchor.x());
    verticalScrollBar()->setValue(origin.y() + qRound(fy * panel_->height()) - anchor.y());
}

double PageTab::zoomPercent() const
{
    return composer::zoomPercentOf(panel_->width(), page_.widthInches(), logicalDpiX());
}

QSize PageTab::previewPixels() const
{
    return (QSizeF(panel_->size()) * panel_->devicePixelRatioF()).toSize();
}

void PageTab::showPreview(const QImage &image)
{
    panel_->setPreview(image);
}

void PageTab::dropPreview()
{
    panel_->setPreview(QImage());
}

QImage PageTab::preview() const
{
    return panel_->preview();
}

void PageTab::showPreviewMessage(const QString &message)
{
    message_ = message;
    if (message.isEmpty()) {
        marker_->hide();
        return;
    }
    marker_->setToolTip(message);
    placeMarker();
    marker_->show();
    marker_->raise();
}

void PageTab::placeMarker()
{
    // At the bottom left of the part of the page in sight, however it is
    // zoomed and scrolled.
    const QRect onViewport(panel_->mapTo(viewport(), QPoint(0, 0)), panel_->size());
    const QRect page = onViewport.intersected(viewport()->rect()).translated(viewport()->pos());
    const QRect visible = page.isEmpty() ? viewport()->geometry() : page;
    const int margin = 6;
    const int widest = std::max(40, visible.width() - 2 * margin);
    if (!message_.isEmpty()) {
        // The engine's code and what it means, as much as fits; all of it
        // in the hint.
        const QStringList lines = message_.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QString shown = lines.value(0).trimmed();
        if (lines.size() > 1)
            shown += QStringLiteral(": ") + lines[1].trimmed();
        const QFontMetrics metrics(marker_->font());
        marker_->setText(metrics.elidedText(QStringLiteral("\u26A0 ") + shown, Qt::ElideRight, widest - 14));
    }
    marker_->adjustSize();
    marker_->resize(std::min(marker_->width(), widest), marker_->height());
    marker_->move(visible.left() + margin, visible.bottom() + 1 - margin - marker_->height());
}

void PageTab::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // A notch is 120; finer wheels add up to one.
    wheelDelta_ += event->angleDelta().y();
    const int steps = wheelDelta_ / 120;
    wheelDelta_ -= steps * 120;
    event->accept();
    if (steps != 0)
        emit zoomWheel(steps, event->position().toPoint());  // the viewport's, as it passes the event on
}

bool PageTab::event(QEvent *event)
{
    // A drag over the tab's edge, outside its viewport, counts as one over
    // the page as well.
    switch (event->type()) {
    case QEvent::DragEnter:
        dragEnterEvent(static_cast<QDragEnterEvent *>(event));
        return true;
    case QEvent::DragMove:
        dragMoveEvent(static_cast<QDragMoveEvent *>(event));
        return true;
    case QEvent::Drop:
        dropEvent(static_cast<QDropEvent *>(event));
        return true;
    default:
        return QScrollArea::event(event);
    }
}

void PageTab::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    layOut();
    placeRulers();
}

bool PageTab::accepts(const QMimeData *data) const
{
    // Only the file list's own entries make snippets; drags from anything
    // else are refused.
    return FileListModel::isFromList(data) && !FileListModel::draggedFile(data).isEmpty();
}

void PageTab::dragEnterEvent(QDragEnterEvent *event)
{
    if (accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PageTab::dragMoveEvent(QDragMoveEvent *event)
{
    if (accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PageTab::dropEvent(QDropEvent *event)
{
    if (!accepts(event->mimeData()))
        return event->ignore();
    event->acceptProposedAction();
    emit fileDropped(FileListModel::draggedFile(event->mimeData()),
                     panel_->mapFrom(viewport(), event->position().toPoint()));
}

void PageTab::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    layOut();
    if (!populated_)
        emit firstShown(this);
}

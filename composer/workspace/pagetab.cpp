// SPDX-License-Identifier: Apache-2.0
#include "workspace/pagetab.h"

#include "model/publication.h"
#include "workspace/filelistmodel.h"
#include "workspace/snippetframe.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

// The page panel: the page as it will print once its preview has come,
// white paper with its caption, faint, in the middle until then; a lowered
// bevel round it.
class PagePanel : public QWidget {
public:
    explicit PagePanel(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pagePanel"));
        setAccessibleName(QStringLiteral("The Page"));
        // Everything is painted here: nothing beneath needs drawing first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The snippet windows take their colours from the window's palette,
        // not from the desk's darker one beneath the page.
        setBackgroundRole(QPalette::Window);
    }
    void setPreview(const QImage &image)
    {
        preview_ = image;
        update();
    }
    const QImage &preview() const { return preview_; }

protected:
    void paintEvent(QPaintEvent *event) override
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

private:
    QImage preview_;
};

PageTab::PageTab(const composer::Page &page, const composer::Zoom &zoom, QWidget *parent)
    : QScrollArea(parent), page_(page), zoom_(zoom)
{
    setObjectName(QStringLiteral("pageTab"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    // A page narrower than the tab stands in its middle, on the desk.
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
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
    panel_ = new PagePanel(this);
    setWidget(panel_);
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

QWidget *PageTab::panel() const
{
    return panel_;
}

composer::PageScale PageTab::scale() const
{
    return page_.scale(panel_->size());
}

void PageTab::layOut()
{
    // At the fitting zooms the page fits the part of the tab that shows it:
    // every edge of it stays on the screen, and pages of one size get
    // panels of one size.
    panel_->resize(composer::zoomedPanelSize(page_.widthInches(), page_.heightInches(), zoom_,
                                             maximumViewportSize(), verticalScrollBar()->sizeHint().width(),
                                             QSizeF(logicalDpiX(), logicalDpiY())));
    for (SnippetFrame *frame : panel_->findChildren<SnippetFrame *>(Qt::FindDirectChildrenOnly))
        frame->sync();
    placeMarker();
    emit laidOut(this);
}

void PageTab::zoomAround(QPoint anchor)
{
    const QSize before = panel_->size();
    const QPoint onPanel = panel_->mapFrom(viewport(), anchor);
    const double fx = onPanel.x() / double(std::max(1, before.width()));
    const double fy = onPanel.y() / double(std::max(1, before.height()));
    layOut();
    horizontalScrollBar()->setValue(qRound(fx * panel_->width()) - anchor.x());
    verticalScrollBar()->setValue(qRound(fy * panel_->height()) - anchor.y());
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
    const QRect page = panel_->geometry().intersected(viewport()->rect()).translated(viewport()->pos());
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

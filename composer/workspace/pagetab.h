// SPDX-License-Identifier: Apache-2.0
// One page tab: the pasteboard with the page panel on it, sized by the
// workspace's zoom (by default as large as the page and a margin of desk
// fit into the part of the tab that is visible; scroll bars only when they
// do not fit), and on the board the page's frames, placed from their inches
// whenever the panel is laid out. The board reaches as far past the page as
// its frames do, so a frame off the page is drawn whole. The panel shows the page's preview, the page as it will
// print, once one has come (white paper until then), and a small marker
// with the preview's last message. It takes files dragged from the file
// list, and nothing else.
#pragma once

#include "model/geometry.h"

#include <QImage>
#include <QScrollArea>

class Guides;
class QLabel;
class QMimeData;
class Ruler;
class Pasteboard;
class PagePanel;

namespace composer {
class Page;
}

class PageTab : public QScrollArea {
    Q_OBJECT

public:
    // zoom is the workspace's, read whenever the tab is laid out.
    PageTab(const composer::Page &page, const composer::Zoom &zoom, QWidget *parent);
    // The page panel, on the board.
    QWidget *panel() const;
    // The desk the page lies on; the frames are its children.
    Pasteboard *board() const;
    // How much desk shows round the page and its frames, in pixels.
    static constexpr int deskMargin = 24;
    // Rulers along the top and the left of the visible area, with the
    // guides' marks; guides are dragged out of them.
    void addRulers(Guides &guides);
    Ruler *ruler(Qt::Orientation orientation) const;
    // The page shown on the panel as it is now.
    composer::PageScale scale() const;
    bool populated() const { return populated_; }
    void setPopulated() { populated_ = true; }
    // Sizes the panel for the page at the zoom and places every snippet
    // window from its inches. Nothing in the publication changes.
    void layOut();
    // Lays the page out at a new zoom, keeping the point of the page at a
    // point of the visible area (the viewport's) where it is.
    void zoomAround(QPoint anchor);
    // The percentage the page is shown at now.
    double zoomPercent() const;

    // The size in device pixels the page's preview is to fill.
    QSize previewPixels() const;
    // The page as it prints, under the windows, until the next one; without
    // one the panel is plain paper again.
    void showPreview(const QImage &image);
    void dropPreview();
    QImage preview() const;
    // The preview's last message, in a marker on the page; an empty text
    // takes the marker away.
    void showPreviewMessage(const QString &message);

signals:
    // A file from the file list (its full name, as bytes) dropped at a
    // point of the panel.
    void fileDropped(const QByteArray &fileName, QPoint at);
    void firstShown(PageTab *tab);
    // The panel was sized and its windows placed again.
    void laidOut(PageTab *tab);
    // Ctrl and the wheel: steps in (positive) or out, at a point of the
    // visible area.
    void zoomWheel(int steps, QPoint at);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool accepts(const QMimeData *data) const;
    void placeMarker();
    void placeRulers();
    const composer::Page &page_;
    const composer::Zoom &zoom_;
    Pasteboard *board_;
    PagePanel *panel_;
    QLabel *marker_ = nullptr;
    Ruler *across_ = nullptr;
    Ruler *up_ = nullptr;
    QString message_;  // the marker's, whole
    int wheelDelta_ = 0;
    bool populated_ = false;
};

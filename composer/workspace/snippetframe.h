// SPDX-License-Identifier: Apache-2.0
// A frame: one use of a snippet number on a page, drawn over the page as it
// will print. It is the snippet's box, exactly: a thin outline where the box
// lies, with the page showing through; a small tag just above its top-left
// corner, outside the box, with its number (and its inches while it is
// dragged); eight handles on the outline while it is selected. Nothing of
// it covers what the snippet prints. It lies on the page's pasteboard and
// is drawn whole where it reaches past the page.
//
// The frame holds no mouse logic and lets the mouse through: the page's
// FrameTool picks, selects, moves and resizes frames from the mouse events
// of the whole pasteboard. A frame is a widget of its own so that the
// keyboard and assistive technology reach each snippet ("Snippet 3"): it
// takes the focus, and its keys ask for what the page area does.
//
// Showing streams fills the box instead with the stream's raw text or its
// picture, as much of it as fits, for editing work.
#pragma once

#include "model/geometry.h"

#include <QRect>
#include <QWidget>

#include <array>

class Pasteboard;
class QLabel;

namespace composer {
class Publication;
class PublicationDocument;
class SnippetUse;
}  // namespace composer

class SnippetFrame : public QWidget {
    Q_OBJECT

public:
    SnippetFrame(composer::PublicationDocument &document, composer::SnippetUse &use, Pasteboard *board);

    composer::SnippetUse &use() const { return use_; }
    // Place, tag, name and preview from the model.
    void sync();
    // Reads the stream again: a file it names may have new content.
    void refreshPreview();
    // The box shows the stream (on), or lets the page show through (off).
    void setShowStreams(bool on);
    bool showsStreams() const { return showStreams_; }
    // Selected frames show their handles and a stronger outline.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // While it is dragged the tag shows its inches as well.
    void setDragging(bool dragging);
    // The tag's text: the number, and the inches while dragging.
    QString tagText() const;
    // Text that does not fit the box shows a mark in its corner.
    void setOverflowing(bool on);
    bool isOverflowing() const;

    // The snippet's box on the board, whole, as it prints.
    QRect box() const { return box_; }
    // The same box from the page's top-left corner.
    QRect boxOnPage() const;
    // The page shown on the board as it is now.
    composer::PageScale scale() const;
    // The tag on the board.
    QRect tagRect() const;
    // What the frame takes round its box, with its tag and handles, on a
    // page shown at scale, from the page's top-left corner: how far the
    // desk must reach to show it whole.
    QRect reachOnPage(const composer::PageScale &scale) const;
    // The handle at a point of the board, as the edges it drags (SnapLeft,
    // SnapRight, SnapBottom, SnapTop), or 0; only a selected frame has
    // handles.
    int handleAt(QPoint point) const;

    static constexpr int handleSize = 7;
    static constexpr int tagHeight = 15;

signals:
    // Enter on the frame: edit the stream.
    void editRequested(composer::SnippetUse *use);
    // Arrow keys: the selection moves by inches.
    void nudgeRequested(double dx, double dy);
    // Delete: the selection leaves the page.
    void deleteRequested();
    // Tab and Shift+Tab: the next or the previous frame of the page.
    // Answered with whether there was one; the focus goes on otherwise.
    void walkRequested(bool forward, bool *walked);
    // The frame took the focus: a frame the keyboard is on is selected.
    void focusedIn(SnippetFrame *frame);
    // The menu key or Shift+F10: the page area's menu for the selection.
    void menuRequested(QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;

private:
    void placeParts();
    void showParts();
    std::array<QRect, 8> handles() const;
    // The board's rectangle in the frame's own coordinates.
    QRect local(const QRect &onBoard) const { return onBoard.translated(-pos()); }

    composer::PublicationDocument &document_;
    composer::Publication &publication_;
    composer::SnippetUse &use_;
    Pasteboard *board_;
    QRect box_;  // on the board
    QLabel *text_ = nullptr;
    QLabel *picture_ = nullptr;
    QLabel *overflowMark_ = nullptr;
    QByteArray previewOf_;  // the stream the preview shows
    bool previewIsPicture_ = false;
    bool showStreams_ = false;
    bool selected_ = false;
    bool dragging_ = false;
};

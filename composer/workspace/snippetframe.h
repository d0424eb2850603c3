// SPDX-License-Identifier: Apache-2.0
// A snippet window: one use of a snippet number on a page. A small frame
// on the page panel with a caption bar (its place and size in inches) and a
// close box, a body, and a bottom bar with the number and an edit button.
// The frame covers exactly the part of the page the snippet takes: it is
// placed from the snippet's inches whenever the page is laid out. The user
// moves it by its caption bar and resizes it by its edges; each step becomes
// new inches in the publication, and the frame redraws from them.
//
// Over the page as it prints, the frame is a thin border with see-through
// bars and an empty body, so that the snippet's printed content shows
// through; the current snippet's frame is marked, the others dimmed. Showing
// streams instead makes it the opaque window whose body shows the stream's
// raw text or its picture.
#pragma once

#include "model/geometry.h"

#include <QFrame>
#include <QPoint>
#include <QRect>

class QLabel;
class QScrollArea;
class QToolButton;

namespace composer {
class Publication;
class PublicationDocument;
class SnippetUse;
}  // namespace composer

class SnippetFrame : public QFrame {
    Q_OBJECT

public:
    // panel is the page panel the frame sits on; its size is the page's
    // size in pixels.
    SnippetFrame(composer::PublicationDocument &document, composer::SnippetUse &use, QWidget *panel);

    composer::SnippetUse &use() const { return use_; }
    // Place, caption, number, bar colour and preview from the model.
    void sync();
    // Reads the stream again: a file it names may have new content.
    void refreshPreview();
    // The body shows the stream (on), or lets the page show through (off).
    void setShowStreams(bool on);
    bool showsStreams() const { return showStreams_; }
    // Marked as the current snippet window, or dimmed, as the publication's
    // current use says.
    void showMarking();
    // Text that does not fit the box shows a mark in its corner.
    void setOverflowing(bool on);
    bool isOverflowing() const;
    // The page shown on the panel as it is now.
    composer::PageScale scale() const;

    static constexpr int captionHeight = 18;
    static constexpr int bottomBarHeight = 23;
    static constexpr int edge = 4;  // the band along the border that resizes

signals:
    // A double-click on the window or the edit button: edit the stream.
    void editRequested(composer::SnippetUse *use);
    // A drag of the mouse moves or resizes the window, and has ended.
    void dragChanged(bool dragging);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Edge { None = 0, Left = 1, Right = 2, Top = 4, Bottom = 8, Move = 16 };
    int edgesAt(QPoint position) const;
    void updateCursor(int edges);
    void clicked();
    void startDrag(int edges, QPoint globalPosition);
    void endDrag();
    void dragTo(QPoint globalPosition);
    void arrangeParts();
    void showParts();
    bool isCurrent() const;
    // Moves the snippet by whole pixels of the panel, as an arrow key does.
    void nudge(QPoint pixels);
    void closeLater();

    composer::PublicationDocument &document_;
    composer::Publication &publication_;
    composer::SnippetUse &use_;
    QWidget *captionBar_ = nullptr;
    QLabel *caption_ = nullptr;
    QToolButton *close_ = nullptr;
    QScrollArea *body_ = nullptr;
    QLabel *text_ = nullptr;
    QLabel *picture_ = nullptr;
    QFrame *bar_ = nullptr;
    QLabel *number_ = nullptr;
    QLabel *overflowMark_ = nullptr;
    QToolButton *edit_ = nullptr;
    int dragEdges_ = None;
    int gesture_ = 0;   // the drag's steps are one undoable step
    QPoint dragStart_;  // global position where the drag began
    QRect startRect_;   // the snippet's whole rectangle on the panel then
    QByteArray previewOf_;  // the stream the preview shows
    bool previewIsPicture_ = false;
    bool showStreams_ = false;
};

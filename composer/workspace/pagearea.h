// SPDX-License-Identifier: Apache-2.0
// The workspace's page area: the publication's pages as tabs, each page at
// the zoom with the frames of its snippet uses on it, and beneath them the
// current page as it will print, made again a moment after every change.
// It follows the publication's signals for its tabs, frames and preview;
// the publication changes here only when the user drops a file from the
// file list on a page or works a frame.
//
// Frames are made when their page is first shown, and go with it when the
// page tabs let it go, so a sim of thousands of pages opens without making
// all of its windows. They stack as the page prints: its pictures under its
// texts, each in the page's list order. While a frame is dragged the page
// beneath is made a few times a second, and once it is let go at once.
//
// The area holds the selection of frames on the page shown and what is done
// to it: nudges, deleting, aligning and spreading, cut, copy, paste and
// duplicate, each one undo step; and the snapping options and guides every
// page's tool asks.
#pragma once

#include "commands/document.h"
#include "model/arrangement.h"
#include "model/geometry.h"
#include "model/snapping.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

#include <optional>

class FrameSelection;
class Guides;
class PageTab;
class PageTabs;
class QTimer;
class SnippetFrame;

namespace composer {
class Page;
class PagePreview;
class Publication;
class PublicationDocument;
class SnippetUse;
}  // namespace composer

class PageArea : public QWidget {
    Q_OBJECT

public:
    PageArea(composer::PublicationDocument &document, composer::PagePreview &preview, QWidget *parent);
    ~PageArea() override;

    // The frame showing a snippet use, if it has been made.
    SnippetFrame *frameOf(composer::SnippetUse *use) const { return frames_.value(use); }
    // The frames selected on the page shown.
    FrameSelection &selection() const { return *selection_; }
    // The guides across the pages, kept per sim file.
    Guides &guides() const { return *guides_; }
    const composer::SnapOptions &snapOptions() const { return snap_; }
    // Kept in the settings for the next start.
    void setSnapOptions(const composer::SnapOptions &options);
    // The publication has a sim file's name now: opened from it (its
    // guides are shown), or saved under it (the guides shown are kept for
    // it).
    void simNamed(const QString &simFile);

    // What is done to the selection, each one undo step. One frame aligns
    // to the page; several to each other, or to the page with toPage.
    void nudgeSelection(double dx, double dy);
    void deleteSelection();
    void alignSelection(composer::Alignment alignment, bool toPage);
    void spreadSelection(composer::Spread direction);
    void copySelection();
    void cutSelection();
    // Copies of what was copied, new snippets on the page shown; offset
    // down and to the right when the page is the one they were copied from.
    void paste();
    // What was copied, the same numbers, on the page shown.
    void pasteShared();
    void duplicateSelection();
    void selectAll();
    // The current frame one place up or down in the order the page prints;
    // a picture never comes over a text, and is told why.
    void bringForward();
    void sendBackward();
    // The current page as its panel shows it now; nothing without a page.
    std::optional<composer::PageScale> currentScale() const;

    // The zoom every page is shown at.
    const composer::Zoom &zoom() const { return zoom_; }
    void setZoom(const composer::Zoom &zoom);
    // One step in (direction > 0) or out, keeping a point of the current
    // page tab's visible area (its middle, when none is given) in place:
    // Ctrl++, Ctrl+- and Ctrl+wheel.
    void zoomStep(int direction, std::optional<QPoint> at = std::nullopt);

    // Frames show their streams' text and pictures (on), or let the page
    // show through (off).
    void setShowStreams(bool on);
    // The frames of a snippet number read its stream again.
    void reloadStreams(int number);
    // A file was written: the frames showing it read it again, and the
    // page, which prints it, is made again.
    void reloadFile(const QByteArray &fileName);
    // Live text: the page shows snippet `number` with this stream until the
    // draft is dropped (the text applied, or its changes given up).
    void showDraft(int number, const QByteArray &stream);
    void dropDraft();

signals:
    // A frame asks for its stream to be edited.
    void editRequested(composer::SnippetUse *use);
    void zoomChanged(const composer::Zoom &zoom);

private:
    void connectPublication();
    PageTab *makeTab(int index);
    void addTab(int index);
    // Every page shown afresh, as the publication now is.
    void rebuild();
    void populate(PageTab *tab);
    // A frame for a use; restack false leaves stacking it (and growing the
    // desk for it) to the caller, which makes many at once.
    void createFrame(composer::SnippetUse *use, bool restack = true);
    // The frames of a page stacked as the page prints them.
    void stack(const composer::Page *page);
    void selectionChanged();
    // Tab and Shift+Tab from a frame: the next or the previous one.
    bool walk(SnippetFrame *from, bool forward);
    void showMenu(QPoint globalPosition);
    void moveInOrder(int direction);
    // The selected uses on the page shown, in the order they were selected.
    std::vector<composer::SnippetUse *> selectedHere() const;
    std::vector<composer::SnippetCopy> copiesOf(const std::vector<composer::SnippetUse *> &uses) const;
    void selectMade(const std::vector<composer::SnippetUse *> &made);
    // The uses moved to the places of the rectangles, one step named by verb.
    void moveTo(const std::vector<composer::SnippetUse *> &uses, const std::vector<composer::Inches> &placed,
                const QString &verb);
    PageTab *tabOf(const composer::Page *page) const;
    // The current page's tab, if there is a page.
    PageTab *currentTab() const;
    // The current page, rendered again soon: at once after a click, at most
    // every few frames while the mouse drags a window.
    void schedulePreview();
    void requestPreview();
    void pageShown();

    composer::PublicationDocument &document_;
    composer::Publication &publication_;
    composer::PagePreview &preview_;
    PageTabs *tabs_ = nullptr;
    QHash<composer::SnippetUse *, SnippetFrame *> frames_;
    FrameSelection *selection_ = nullptr;
    Guides *guides_ = nullptr;
    composer::SnapOptions snap_;
    // What Copy and Cut took: copies, their numbers, the page they came
    // from, and how many times they were pasted back onto it.
    std::vector<composer::SnippetCopy> copied_;
    std::vector<int> copiedNumbers_;
    const composer::Page *copiedFrom_ = nullptr;
    int pastedOnSource_ = 0;
    bool dragging_ = false;
    bool readBack_ = false;  // a sim was read since the last name
    composer::Zoom zoom_;
    bool showStreams_ = false;
    QTimer *previewDue_ = nullptr;
    // The frames of the page shown whose wrapped text is cut off get the
    // mark; the others lose it.
    void markOverflows(const QSet<int> &overflowing);
    int draftNumber_ = 0;
    QByteArray draft_;
    // The tab the preview in the making is for; the window a drag moves;
    // the window marked as the current one.
    QPointer<PageTab> previewTab_;
    // The last pages shown keep their previews, the newest first.
    QList<QPointer<PageTab>> previewed_;
};

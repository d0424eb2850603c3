// SPDX-License-Identifier: Apache-2.0
// The publication the user lays out: pages with their size in inches, the
// snippet numbers placed on them with their place, size and angle in inches,
// one stream per snippet number, the extra sim facts, the snippet number
// chooser, the current snippet and the modified flag.
//
// Inches are the truth. Pixels belong to whatever view shows a page: it
// converts a snippet's inches to its panel whenever it lays the page out,
// and converts back only when the user moves or resizes a window. Resizing
// a window, switching tabs or zooming therefore never changes the document.
//
// Every change goes through the operations below; windows only ask for
// changes and redraw when told, so all of it is testable without a screen.
// What the publication hands the engine as sim facts, and how it is rebuilt
// from a sim the engine read, is in publicationfacts.cpp.
#pragma once

#include "model/geometry.h"
#include "model/publicationsnapshot.h"
#include "model/shape.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace composer {

class Page;

// One use of a snippet number on one page: what a snippet window shows.
class SnippetUse {
public:
    int number() const { return number_; }
    Page *page() const { return page_; }
    // Where the stream editor's caret was when this snippet was last edited.
    int caret() const { return caret_; }
    void setCaret(int position) { caret_ = position; }

private:
    friend class Publication;
    SnippetUse(int number, Page *page) : number_(number), page_(page) {}
    int number_;
    Page *page_;
    int caret_ = -1;
};

class Page {
public:
    const QString &widthText() const { return widthText_; }
    const QString &heightText() const { return heightText_; }
    // The snippet windows in creation order; the page's fact lists them so.
    const std::vector<std::unique_ptr<SnippetUse>> &uses() const { return uses_; }
    // The page's width and height in inches: the paper read back, exactly,
    // until the page is resized; otherwise the texts (8.5 by 10.5 where they
    // do not convert).
    double widthInches() const;
    double heightInches() const;
    // The page shown on a panel of this many pixels.
    PageScale scale(QSize panel) const;
    // The paper as read back (x1, y1, x2, y2), until the page is resized.
    const std::optional<std::array<double, 4>> &paperRead() const { return paperRead_; }
    // "Page: 2 (8.5" x 11")" for the tab at position (from 1).
    QString caption(int position) const;

private:
    friend class Publication;
    QString widthText_;
    QString heightText_;
    std::optional<std::array<double, 4>> paperRead_;
    std::vector<std::unique_ptr<SnippetUse>> uses_;
};

// Everything a publication holds, taken out whole and put back whole: what
// undoing "delete all pages" or reading a sim back restores.
struct PublicationState {
    std::vector<std::unique_ptr<Page>> pages;
    int currentPage = -1;
    QList<QByteArray> streams;
    QHash<int, Shape> shapes;
    QList<QByteArray> extras;
    QStringList chooser{QStringLiteral("New")};
    int chooserIndex = 0;
    int currentNumber = 1;
    SnippetUse *currentUse = nullptr;
    bool controlsOn = false;
};

// The size a snippet window gets when a file is dropped on a page, in
// pixels of the panel it is dropped on.
inline constexpr QSize droppedSnippetSize{294, 286};
// Snippet numbers a loaded sim may use: every number up to the largest gets
// a stream entry and a chooser line, so a sim naming snippet 2,000,000,000
// must not make the composer build two billion of them.
inline constexpr int largestSnippetNumber = 100000;

class Publication : public QObject {
    Q_OBJECT

public:
    explicit Publication(QObject *parent = nullptr);
    ~Publication() override;

    // Pages, in tab order.
    int pageCount() const { return static_cast<int>(pages_.size()); }
    Page *page(int index) const { return pages_.at(static_cast<std::size_t>(index)).get(); }
    int indexOf(const Page *page) const;
    int currentPageIndex() const { return currentPage_; }
    Page *currentPage() const { return currentPage_ < 0 ? nullptr : page(currentPage_); }
    void setCurrentPage(int index);

    // The page-size fields W and H of the workspace: what Add and resizing
    // a page work from.
    const QString &widthField() const { return widthField_; }
    const QString &heightField() const { return heightField_; }
    void setPageFields(const QString &width, const QString &height);

    // Streams: snippet number k uses entry k (from 1).
    const QList<QByteArray> &streams() const { return streams_; }
    QByteArray stream(int number) const;
    void setStream(int number, const QByteArray &stream);

    // Further sim facts (info, catalog, defaults, toc), one per entry.
    const QList<QByteArray> &extras() const { return extras_; }
    void setExtras(const QList<QByteArray> &extras);

    // The snippet number chooser: "1" ... "n" and a last entry "New".
    const QStringList &chooser() const { return chooser_; }
    int chooserIndex() const { return chooserIndex_; }
    void setChooserIndex(int index);

    int currentNumber() const { return currentNumber_; }
    void setCurrentNumber(int number) { currentNumber_ = number; }
    SnippetUse *currentUse() const { return currentUse_; }

    // Whether the publication has changes not saved yet. The document that
    // keeps the publication's undo steps sets it; nothing here does.
    bool isModified() const { return modified_; }
    void setModified(bool modified);
    // Whether the publication controls are on (pages exist).
    bool controlsOn() const { return controlsOn_; }
    bool readingBack() const { return readingBack_; }

    // Every use of a snippet number, on every page.
    const std::vector<SnippetUse *> &usesOf(int number) const;
    // The use of a number on a page, if any.
    SnippetUse *useOn(const Page *page, int number) const;

    // The shape of a snippet number; a number without one has the default.
    const Shape &shape(int number) const;
    // Its place and size in inches as it prints: a picture's size is its
    // pixel size x its scale / 72.
    Inches inchesOf(int number) const;
    Inches inchesOf(const SnippetUse *use) const { return inchesOf(use->number()); }
    // The pixel size of the picture a number shows, if its stream is one.
    std::optional<QSize> pictureOf(int number) const;
    // "1.00" 2.00" W: 3.00" H: 4.00"", the caption of its windows.
    QString captionOf(int number) const;

    // The operations below are what the undoable steps of a document are
    // made of; windows ask a document for changes, not the publication.

    // Add: a page sized by the fields, made current.
    void addPage();
    // The fields applied to the current page (a double-click on them). A
    // width or height that does not convert, or is below 0.001, resets its
    // field to 8.5 or 10.5.
    void resizeCurrentPage();
    // Del of one page: the next page (wrapping) becomes current.
    void deleteCurrentPage();
    // Every page destroyed; the controls switch off.
    void deleteAllPages();

    // The Snippet button: the chooser's number on the current page, either
    // an existing window brought to the front or a new one. A number with
    // no window yet starts from the current window's place and size, or
    // from start when there is none.
    SnippetUse *insertChosenSnippet(const Inches &start);
    // A file from the file list dropped on the current page. window is the
    // dropped window's place and size; a picture keeps its top-left corner
    // and takes its own size, scaled down to fit a page it would not fit.
    SnippetUse *dropFile(const QByteArray &fileName, const Inches &window);

    // The snippet window update: the use becomes current (none for null).
    void makeCurrent(SnippetUse *use);
    // The place a new window takes on a page: at, or the next step of a
    // cascade down and to the right while a window of the page starts
    // there, so a new window never hides one exactly.
    Inches freePlace(const Page *page, Inches at) const;
    // What a move, a resize, a turn or a typed value would make of a
    // number's shape. A move changes only the place; a resize of a picture
    // changes its scale, keeping its aspect ratio.
    Shape movedShape(int number, double x, double y) const;
    Shape resizedShape(int number, const Inches &inches) const;
    Shape turnedShape(int number, const QString &angle) const;
    Shape placedShape(int number, const Inches &inches) const;
    Shape relocShape(int number, const QString &reloc) const;
    // Gives a number a new shape; every window of the number follows.
    void setShape(int number, const Shape &shape);
    // Shortcuts for the above.
    void moveSnippet(int number, double x, double y) { setShape(number, movedShape(number, x, y)); }
    void resizeSnippet(int number, const Inches &in) { setShape(number, resizedShape(number, in)); }
    void setAngle(int number, const QString &angle) { setShape(number, turnedShape(number, angle)); }
    void setReloc(int number, const QString &reloc) { setShape(number, relocShape(number, reloc)); }
    // The strip's values: place and size at once. Values below 0.001 have
    // already become 1.5 inches.
    void placeInches(int number, const Inches &inches) { setShape(number, placedShape(number, inches)); }
    // Brings a window into view and makes it current.
    void raiseUse(SnippetUse *use);
    // A copy of a snippet: a new number with this stream and shape, placed
    // on a page and made current.
    SnippetUse *placeCopy(Page *page, const QByteArray &stream, const Shape &shape);
    // A number placed on one more page, with the stream and shape it has
    // everywhere; nothing when the page shows it already.
    SnippetUse *placeShared(Page *page, int number);
    // The uses of a page in the order it prints them, bottom first: its
    // pictures, then its texts, each in the page's list order.
    std::vector<SnippetUse *> printOrder(const Page *page) const;
    // A window moved to another place in its page's list.
    void reorderUse(SnippetUse *use, int index);
    // Closing a window removes that use; its stream stays.
    void closeUse(SnippetUse *use);

    // Taking out and putting back, for undoing and redoing. A page or a
    // use taken out keeps its identity, so later steps that name it find
    // it again when it is put back.
    std::unique_ptr<Page> takePage(int index);
    void insertPage(int index, std::unique_ptr<Page> page);
    // Where a use stands in its page's list.
    int indexOfUse(const SnippetUse *use) const;
    std::unique_ptr<SnippetUse> takeUse(SnippetUse *use);
    void insertUse(Page *page, int index, std::unique_ptr<SnippetUse> use);
    // A number's shape as it is, if it has one, and put back as it was.
    std::optional<Shape> shapeIfAny(int number) const;
    void restoreShape(int number, const std::optional<Shape> &shape);
    // A new snippet number at the end of the stream list and the chooser,
    // and the last one gone again.
    int appendNumber(const QByteArray &stream);
    void removeLastNumber();
    // The page size texts and the paper read back, set back as they were.
    void setPageSize(Page *page, const QString &width, const QString &height,
                     const std::optional<std::array<double, 4>> &paper);
    // Everything at once: taken out leaves an empty publication with its
    // controls off; put back shows it again as it was.
    PublicationState takeState();
    void restoreState(PublicationState &&state);

    // The whole publication as sim fact texts, in the order the engine is
    // to receive them: each page's snippet facts, then the page's fact, and
    // after the last page every non-empty extra.
    void push(const std::function<void(const QByteArray &)> &sink) const;
    // One page alone, as push hands it over: the page's snippet facts, its
    // own fact, then every non-empty extra. What a preview of that page
    // gives the engine.
    void pushPage(int index, const std::function<void(const QByteArray &)> &sink) const;
    // The publication as it stands, for making its facts on another thread.
    PublicationSnapshot snapshot() const;

    // Rebuilding from the engine's step-through of a loaded sim.
    void beginReadBack();
    void readBackPage(double x1, double y1, double x2, double y2);
    void readBackSnippet(int number, int reloc, const SnippetFact &fact, const QByteArray &stream);
    void beginReadBackExtras();
    void readBackExtra(const QByteArray &text);
    // The chooser gets "New"; the controls follow whether pages exist.
    void endReadBack();
    // Whether the last read-back showed all of the sim: false when a snippet
    // number was too large to be shown here.
    bool readBackWhole() const { return readBackWhole_; }

signals:
    void pageAdded(int index);
    void pageAboutToBeRemoved(int index);
    void pageRemoved(int index);
    void pageChanged(int index);  // size texts or caption
    void currentPageChanged(int index);
    void useAdded(composer::SnippetUse *use);
    void useAboutToBeRemoved(composer::SnippetUse *use);
    void useRaised(composer::SnippetUse *use);  // into view, focused
    // A page's list has a new order: what it prints over what.
    void usesReordered(composer::Page *page);
    // A number's shape changed: every window of it follows.
    void snippetChanged(int number);
    void currentUseChanged(composer::SnippetUse *use);
    void streamsChanged();
    void extrasChanged();
    void chooserChanged();
    void fieldsChanged();
    void modifiedChanged(bool modified);
    void controlsSwitched(bool on);
    // Every page is about to go at once, and then has gone: windows let go of
    // all of them in one step.
    void allPagesAboutToBeDeleted();
    void allPagesDeleted();
    // The whole publication was put back: windows show it afresh.
    void publicationReset();
    // A loaded sim is being read back: many pages and snippets arrive at
    // once, and windows may wait until it ends before following them.
    void readBackBegan();
    void readBackEnded();
    // Something the user should read, for example a snippet number a loaded
    // sim uses that is too large to be edited here.
    void notice(const QString &message);

private:
    void appendPage(const std::optional<std::array<double, 4>> &paper);
    SnippetUse *createUse(int number, Page *page);
    void switchOn();
    void switchOff();
    void setCurrentUse(SnippetUse *use);
    void resetChooser(bool withNew);
    void registerUse(SnippetUse *use);
    void unregisterUse(SnippetUse *use);

    std::vector<std::unique_ptr<Page>> pages_;
    int currentPage_ = -1;
    QString widthField_ = QStringLiteral("8.5");
    QString heightField_ = QStringLiteral("10.5");
    QList<QByteArray> streams_;
    QHash<int, Shape> shapes_;
    QList<QByteArray> extras_;
    QStringList chooser_{QStringLiteral("New")};
    int chooserIndex_ = 0;
    int currentNumber_ = 1;
    SnippetUse *currentUse_ = nullptr;
    bool modified_ = false;
    bool controlsOn_ = false;
    bool readingBack_ = false;
    bool readBackWhole_ = true;
    QHash<int, std::vector<SnippetUse *>> byNumber_;
};

}  // namespace composer

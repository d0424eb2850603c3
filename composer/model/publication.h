// The publication the user lays out: pages with their size in inches and
// the snippet windows placed on them, one stream per snippet number, the
// extra sim facts, the snippet number chooser, the current snippet and the
// modified flag. Every change goes through the operations below; windows
// only ask for changes and redraw when told, so all of it is testable
// without a screen.
#pragma once

#include "model/geometry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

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
    const QString &angle() const { return angle_; }
    const QString &reloc() const { return reloc_; }
    int caret() const { return caret_; }
    void setCaret(int position) { caret_ = position; }
    // Left, top, width and height in pixels from the page's top-left corner.
    const QRect &geometry() const { return geometry_; }
    Page *page() const { return page_; }
    // The caption the window shows; empty until the first update.
    const QString &caption() const { return caption_; }
    // The angle in degrees; a text that does not convert counts as 0.
    double degrees() const;
    // Rotated snippets show a pale green bar; set where an angle is given
    // as a number (read back, Snippet button, Rot field) and shared with the
    // angle text.
    bool rotated() const { return rotated_; }

private:
    friend class Publication;
    SnippetUse(int number, Page *page, const QRect &geometry) : number_(number), geometry_(geometry), page_(page) {}
    int number_;
    QString angle_ = QStringLiteral("00.0");
    QString reloc_ = QStringLiteral("0");
    int caret_ = -1;
    QRect geometry_;
    Page *page_;
    QString caption_;
    bool rotated_ = false;
};

class Page {
public:
    const QString &widthText() const { return widthText_; }
    const QString &heightText() const { return heightText_; }
    QSize panel() const { return panel_; }
    // The snippet windows in creation order; the page's fact lists them so.
    const std::vector<std::unique_ptr<SnippetUse>> &uses() const { return uses_; }
    // The page in inches (texts converted; 8.5 by 10.5 where they do not)
    // and its panel in pixels.
    PageScale scale() const;
    // "Page: 2 (8.5" x 11")" for the tab at position (from 1).
    QString caption(int position) const;

private:
    friend class Publication;
    QString widthText_;
    QString heightText_;
    QSize panel_;
    std::vector<std::unique_ptr<SnippetUse>> uses_;
};

// The size a snippet window gets when a file is dropped on a page.
inline constexpr QSize droppedSnippetSize{294, 286};
// A picture's window shows a thumbnail of this size.
inline constexpr int pictureWindowSide = 125;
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

    // The page-size fields W and H of the workspace, and the client area of
    // a page tab: what Add and the page layout work from.
    const QString &widthField() const { return widthField_; }
    const QString &heightField() const { return heightField_; }
    void setPageFields(const QString &width, const QString &height);
    QSize tabArea() const { return tabArea_; }
    void setTabArea(QSize area) { tabArea_ = area; }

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

    bool isModified() const { return modified_; }
    void setModified(bool modified);
    // Whether the publication controls are on (pages exist).
    bool controlsOn() const { return controlsOn_; }
    bool readingBack() const { return readingBack_; }

    // Every use of a snippet number, on every page.
    const std::vector<SnippetUse *> &usesOf(int number) const;
    // The use of a number on a page, if any.
    SnippetUse *useOn(const Page *page, int number) const;

    // Add: a page sized by the fields, made current and laid out.
    void addPage();
    // The fields applied to the current page and its panel fitted into the
    // tab area; every snippet window of the page is updated.
    void layoutCurrentPage();
    // Del of one page: the next page (wrapping) becomes current.
    void deleteCurrentPage();
    // Every page destroyed; the controls switch off.
    void deleteAllPages();

    // The Snippet button: the chooser's number on the current page, either
    // an existing window brought to the front or a new one.
    SnippetUse *insertChosenSnippet();
    // A file from the file list dropped at a point of the current page.
    SnippetUse *dropFile(const QByteArray &fileName, QPoint at);

    // The snippet window update: the window becomes current, its caption
    // follows its inches (a change marks the publication modified), and the
    // other windows of its number take over its angle and geometry.
    void updateUse(SnippetUse *use);
    // The user moved or resized a window; nothing else follows.
    void setGeometry(SnippetUse *use, const QRect &geometry);
    Inches inchesOf(const SnippetUse *use) const;
    // Moves and resizes a window from inches, then updates it.
    void placeInches(SnippetUse *use, const Inches &inches);
    void setAngle(SnippetUse *use, const QString &angle);
    void setReloc(SnippetUse *use, const QString &reloc);
    // Brings a window to the front and makes it current.
    void raiseUse(SnippetUse *use);
    // Closing a window removes that use; its stream stays.
    void closeUse(SnippetUse *use);

    // The whole publication as sim fact texts, in the order the engine is
    // to receive them: each page's snippet facts, then the page's fact, and
    // after the last page every non-empty extra.
    void push(const std::function<void(const QByteArray &)> &sink) const;
    // One page alone, as push hands it over: the page's snippet facts, its
    // own fact, then every non-empty extra. What a preview of that page
    // gives the engine.
    void pushPage(int index, const std::function<void(const QByteArray &)> &sink) const;

    // Rebuilding from the engine's step-through of a loaded sim.
    void beginReadBack();
    void readBackPage(double x1, double y1, double x2, double y2);
    void readBackSnippet(int number, int reloc, double x1, double y1, double x2, double y2, double a, double e,
                         double f, const QByteArray &stream);
    void beginReadBackExtras();
    void readBackExtra(const QByteArray &text);
    // The chooser gets "New"; the controls follow whether pages exist.
    void endReadBack();

signals:
    void pageAdded(int index);
    void pageAboutToBeRemoved(int index);
    void pageRemoved(int index);
    void pageChanged(int index);  // size texts, panel or caption
    void currentPageChanged(int index);
    void useAdded(composer::SnippetUse *use);
    void useAboutToBeRemoved(composer::SnippetUse *use);
    void useChanged(composer::SnippetUse *use);  // geometry, angle, reloc or caption
    void useRaised(composer::SnippetUse *use);   // to the front, focused
    void useUpdated(composer::SnippetUse *use);  // after the snippet window update
    void currentUseChanged(composer::SnippetUse *use);
    void streamsChanged();
    void extrasChanged();
    void chooserChanged();
    void fieldsChanged();
    void modifiedChanged(bool modified);
    void controlsSwitched(bool on);
    void allPagesDeleted();
    // A loaded sim is being read back: many pages and snippets arrive at
    // once, and windows may wait until it ends before following them.
    void readBackBegan();
    void readBackEnded();
    // Something the user should read, for example a snippet number a loaded
    // sim uses that is too large to be edited here.
    void notice(const QString &message);

private:
    using PictureSizes = QHash<QByteArray, std::optional<QSize>>;
    void pushPageFacts(const Page &page, PictureSizes &pictures,
                       const std::function<void(const QByteArray &)> &sink) const;
    void pushExtras(const std::function<void(const QByteArray &)> &sink) const;
    SnippetUse *createUse(int number, Page *page, const QRect &geometry);
    void destroyUses(Page *page);
    void switchOn();
    void switchOff();
    void setCurrentUse(SnippetUse *use);
    void appendStream(const QByteArray &stream);
    void resetChooser(bool withNew);
    QString captionOf(const SnippetUse *use) const;

    std::vector<std::unique_ptr<Page>> pages_;
    int currentPage_ = -1;
    QString widthField_ = QStringLiteral("8.5");
    QString heightField_ = QStringLiteral("10.5");
    QSize tabArea_{800, 600};
    QList<QByteArray> streams_;
    QList<QByteArray> extras_;
    QStringList chooser_{QStringLiteral("New")};
    int chooserIndex_ = 0;
    int currentNumber_ = 1;
    SnippetUse *currentUse_ = nullptr;
    bool modified_ = false;
    bool controlsOn_ = false;
    bool readingBack_ = false;
    QHash<int, std::vector<SnippetUse *>> byNumber_;
};

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
// The page tabs of the workspace: a bar of captions over the page shown.
//
// A publication may have thousands of pages. The bar keeps only their
// captions and measures a caption when it is first drawn; a page's widget
// is made when the page is first shown. Adding a page, reading a sim of
// thousands of pages and switching tabs therefore cost the same whatever
// the number of pages.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QToolButton;

// Follows the bar's tabs as they change: what assistive technology is told
// (pagetabsaccessible.h) listens here.
class PageTabWatcher {
public:
    virtual ~PageTabWatcher() = default;
    // Tabs came or went.
    virtual void tabsChanged() = 0;
    virtual void captionChanged(int index) = 0;
    // The shown tab changed from one index to another (-1 for none).
    virtual void currentChanged(int from, int to) = 0;
    // The bar took the keyboard.
    virtual void focused() = 0;
};

// The captions, drawn as the style draws tabs, scrolled with the arrow
// buttons, the wheel and the keyboard when they do not fit. Assistive
// technology sees a page tab list with a page tab per page
// (pagetabsaccessible.h).
class PageTabBar : public QWidget {
    Q_OBJECT

public:
    explicit PageTabBar(QWidget *parent = nullptr);
    ~PageTabBar() override;

    int count() const { return static_cast<int>(captions_.size()); }
    QString tabText(int index) const;
    void insertTab(int index, const QString &caption);
    void removeTab(int index);
    void setTabText(int index, const QString &caption);
    void clear();
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    // Where a tab is drawn, in the bar's coordinates (it may lie outside the
    // bar when scrolled away), and the tab at a point (-1 for none).
    QRect tabRect(int index) const;
    int tabAt(QPoint point) const;
    // How much of the bar's width shows tabs: all of it, or what the arrow
    // buttons leave.
    int visibleWidth() const;
    QList<QToolButton *> scrollButtons() const { return {back_, forth_}; }
    // The one that follows the tabs, owned by the bar from now on.
    void setWatcher(std::unique_ptr<PageTabWatcher> watcher);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // A tab's width, measured when first needed.
    int tabWidth(int index) const;
    int tabHeight() const;
    // Where each tab starts along the strip of all tabs, worked out again
    // only after a change, once.
    const std::vector<int> &starts() const;
    int stripWidth() const;
    void forgetLayout();
    void scrollTo(int index);
    void placeButtons();

    QStringList captions_;
    mutable std::vector<int> widths_;  // 0: not measured yet
    mutable std::vector<int> starts_;
    mutable bool startsValid_ = false;
    mutable int height_ = 0;
    int current_ = -1;
    int offset_ = 0;  // how far the strip is scrolled, in pixels
    QToolButton *back_;
    QToolButton *forth_;
    std::unique_ptr<PageTabWatcher> watcher_;
};

// The area under the bar: it shows one page's widget at a time. Unlike a
// stacked widget it touches no other page when the shown one changes, so a
// switch costs the same with thousands of pages made as with one.
class PageStack : public QFrame {
public:
    explicit PageStack(QWidget *parent);
    void add(QWidget *page);
    void show(QWidget *page);
    QWidget *shown() const { return shown_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *shown_ = nullptr;
};

// The bar over a stack of page widgets, made on demand. Only the pages shown
// last keep their widgets: the others are let go and made again when shown,
// so a long session over thousands of pages holds a bounded number of
// windows, and letting them all go at once costs no more.
class PageTabs : public QWidget {
    Q_OBJECT

public:
    explicit PageTabs(QWidget *parent);
    // Makes the widget of the page at an index, the first time it is
    // needed.
    void setMaker(std::function<QWidget *(int index)> make) { make_ = std::move(make); }

    PageTabBar *tabBar() const { return bar_; }
    int count() const { return static_cast<int>(pages_.size()); }
    // The page's widget, made if it was not yet.
    QWidget *widget(int index);
    // The page's widget if it has been made, otherwise null.
    QWidget *madeWidget(int index) const;
    int indexOf(const QWidget *page) const;
    int currentIndex() const { return bar_->currentIndex(); }
    void setCurrentIndex(int index);
    void insertTab(int index, const QString &caption);
    // The tab goes, and its widget with it.
    void removeTab(int index);
    QString tabText(int index) const { return bar_->tabText(index); }
    void setTabText(int index, const QString &caption) { bar_->setTabText(index, caption); }
    // Every tab gone at once.
    void clear();
    // The client area every page has.
    QSize clientSize() const;

    // How many pages keep their widgets.
    static constexpr int kept = 16;

signals:
    void currentChanged(int index);
    // A page's widget is about to be let go (and made again if it is shown).
    void discarding(int index, QWidget *page);

private:
    void show(int index);
    void keepRecent(QWidget *page);

    PageTabBar *bar_;
    PageStack *stack_;
    std::vector<QWidget *> pages_;
    // The pages with widgets, the one shown last at the end.
    std::vector<QWidget *> recent_;
    std::function<QWidget *(int)> make_;
};

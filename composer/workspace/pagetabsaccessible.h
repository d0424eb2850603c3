// SPDX-License-Identifier: Apache-2.0
// The page tabs as assistive technology sees them: the bar is a page tab
// list named "Pages", with a page tab per page named by its caption, the
// shown one selected, each picked by its press action as a click picks it;
// the two arrow buttons follow the tabs.
//
// The bar keeps only captions, so a tab's accessible interface is made when
// assistive technology first asks for it and kept until the tabs change:
// a publication of thousands of pages costs nothing here until a screen
// reader lists them.
#pragma once

#include <QAccessible>
#include <QHash>

class PageTabBar;

// What the bar tells assistive technology, and the tabs' interfaces it has
// made so far. The bar owns one and calls it as its tabs change.
class PageTabAccess {
public:
    explicit PageTabAccess(PageTabBar &bar);
    ~PageTabAccess();
    PageTabAccess(const PageTabAccess &) = delete;
    PageTabAccess &operator=(const PageTabAccess &) = delete;

    // The interface of the tab at an index, made on the first request.
    QAccessibleInterface *tab(int index);
    // The index of a tab's interface made here, or -1.
    int indexOf(const QAccessibleInterface *tab) const;

    // Tabs came or went: the interfaces made so far stand for other tabs
    // now, so they go, and assistive technology hears once that the list
    // changed.
    void tabsChanged();
    void captionChanged(int index);
    // The shown tab changed from one index to another (-1 for none).
    void currentChanged(int from, int to);
    // The bar took the keyboard: its shown tab has the focus.
    void focused();

    // The factory that gives the bar its page tab list; installed once,
    // when the first bar is made.
    static void install();

private:
    void forget();

    PageTabBar &bar_;
    QHash<int, QAccessible::Id> made_;
    bool reorderQueued_ = false;
};

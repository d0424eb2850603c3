// SPDX-License-Identifier: Apache-2.0
// The page tabs as assistive technology sees them: the bar is a page tab
// list named "Pages", with a page tab per page named by its caption, the
// shown one selected, each picked by its press action as a click picks it;
// the two arrow buttons follow the tabs.
//
// The bar keeps only captions, so a tab's accessible interface is made when
// assistive technology first asks for it and kept until the tabs change:
// a publication of thousands of pages costs nothing here until a screen
// reader lists them. Nothing of this is made until assistive technology
// first asks for the bar.
#pragma once

#include "workspace/pagetabs.h"

#include <QAccessible>
#include <QHash>

// What the bar tells assistive technology, and the tabs' interfaces it has
// made so far. The bar's accessible interface makes one and hands it to the
// bar, which calls it as its tabs change.
class PageTabAccess : public PageTabWatcher {
public:
    explicit PageTabAccess(PageTabBar &bar);
    ~PageTabAccess() override;
    PageTabAccess(const PageTabAccess &) = delete;
    PageTabAccess &operator=(const PageTabAccess &) = delete;

    // The interface of the tab at an index, made on the first request.
    QAccessibleInterface *tab(int index);
    // The index of a tab's interface made here, or -1.
    int indexOf(const QAccessibleInterface *tab) const;

    // Tabs came or went: the interfaces made so far stand for other tabs
    // now, so they go, and assistive technology hears once that the list
    // changed.
    void tabsChanged() override;
    void captionChanged(int index) override;
    void currentChanged(int from, int to) override;
    // The bar took the keyboard: its shown tab has the focus.
    void focused() override;

    // The factory that gives every page tab bar its page tab list; the
    // application installs it once, at its start.
    static void install();

private:
    void forget();

    PageTabBar &bar_;
    QHash<int, QAccessible::Id> made_;
    bool reorderQueued_ = false;
};

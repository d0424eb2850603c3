// SPDX-License-Identifier: Apache-2.0
// The page tabs as assistive technology reads them, through the
// accessibility interface a screen reader's bridge uses: a page tab list
// named "Pages" whose page tabs carry the captions, the shown one
// selected, each picked by its press action; the arrow buttons after them.
// The end-to-end test e2e_accessibility.sh reads the same through AT-SPI.
#include "workspace/pagetabs.h"
#include "workspace/pagetabsaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

QAccessibleInterface *listOf(PageTabs &tabs)
{
    return QAccessible::queryAccessibleInterface(tabs.tabBar());
}

// The names of the list's page tabs, in order, and the one selected.
QStringList pageTabNames(QAccessibleInterface *list, int *selected = nullptr)
{
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *child = list->child(i);
        if (child->role() != QAccessible::PageTab)
            continue;
        if (selected && child->state().selected)
            *selected = i;
        names << child->text(QAccessible::Name);
    }
    return names;
}

void press(QAccessibleInterface *tab)
{
    QAccessibleActionInterface *actions = tab->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
}

}  // namespace

class PageTabsTest : public QObject {
    Q_OBJECT

private slots:
    // As the application does at its start.
    void initTestCase() { PageTabAccess::install(); }

    void init()
    {
        tabs_ = std::make_unique<PageTabs>(nullptr);
        tabs_->setMaker([](int index) { return new QLabel(QStringLiteral("page %1").arg(index + 1)); });
        tabs_->resize(600, 300);
        for (int i = 1; i <= 3; ++i)
            tabs_->insertTab(i - 1, QStringLiteral("Page: %1 (8.5\" x 11\")").arg(i));
        tabs_->setVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(tabs_.get()));
    }

    void cleanup() { tabs_.reset(); }

    void aPageTabListWithATabPerPage()
    {
        QAccessibleInterface *list = listOf(*tabs_);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Pages"));
        int selected = -1;
        QCOMPARE(pageTabNames(list, &selected),
                 (QStringList{"Page: 1 (8.5\" x 11\")", "Page: 2 (8.5\" x 11\")", "Page: 3 (8.5\" x 11\")"}));
        QCOMPARE(selected, 0);
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface *tab = list->child(i);
            QCOMPARE(list->indexOfChild(tab), i);
            QCOMPARE(tab->parent(), list);
            QVERIFY(tab->state().selectable);
            // Where a screen reader's pointer finds it, and a click would.
            QCOMPARE(list->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
            QCOMPARE(tab->rect(), QRect(tabs_->tabBar()->mapToGlobal(tabs_->tabBar()->tabRect(i).topLeft()),
                                        tabs_->tabBar()->tabRect(i).size()));
        }
        // The arrow buttons follow the tabs, named for what they do.
        QCOMPARE(list->childCount(), 5);
        QCOMPARE(list->child(3)->text(QAccessible::Name), QStringLiteral("Show earlier tabs"));
        QCOMPARE(list->child(4)->text(QAccessible::Name), QStringLiteral("Show later tabs"));
        QCOMPARE(list->indexOfChild(list->child(4)), 4);
    }

    // Pressed, a page tab shows its page, as a click on it does.
    void aPageTabIsPickedByItsAction()
    {
        QSignalSpy shown(tabs_.get(), &PageTabs::currentChanged);
        QAccessibleInterface *list = listOf(*tabs_);
        press(list->child(2));
        QCOMPARE(tabs_->currentIndex(), 2);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(static_cast<QLabel *>(tabs_->madeWidget(2))->text(), QStringLiteral("page 3"));
        QVERIFY(tabs_->madeWidget(2)->isVisible());
        int selected = -1;
        pageTabNames(list, &selected);
        QCOMPARE(selected, 2);
        // With the keyboard in the bar, the shown tab has the focus.
        tabs_->tabBar()->setFocus();
        QTRY_VERIFY(tabs_->tabBar()->hasFocus());
        QCOMPARE(list->focusChild(), list->child(2));
        QVERIFY(list->child(2)->state().focused);
        QVERIFY(!list->child(1)->state().focused);
    }

    // The list follows the tabs: a page gone, a page put in the middle, a
    // caption changed. An interface handed out before stands for no tab
    // now, rather than for the one that took its place.
    void theListFollowsTheTabs()
    {
        QAccessibleInterface *list = listOf(*tabs_);
        const QAccessible::Id first = QAccessible::uniqueId(list->child(0));
        tabs_->removeTab(0);
        QVERIFY(!QAccessible::accessibleInterface(first));
        QCOMPARE(pageTabNames(list), (QStringList{"Page: 2 (8.5\" x 11\")", "Page: 3 (8.5\" x 11\")"}));
        tabs_->insertTab(1, QStringLiteral("Page: new"));
        tabs_->setTabText(0, QStringLiteral("Page: 1 (5\" x 4\")"));
        int selected = -1;
        QCOMPARE(pageTabNames(list, &selected),
                 (QStringList{"Page: 1 (5\" x 4\")", "Page: new", "Page: 3 (8.5\" x 11\")"}));
        QCOMPARE(selected, tabs_->currentIndex());
        tabs_->clear();
        QCOMPARE(pageTabNames(list), QStringList());
        QCOMPARE(list->childCount(), 2);
    }

    // Tabs scrolled out of the bar are there for a screen reader too, marked
    // as off the screen; picking one scrolls it into view.
    void tabsScrolledAwayArePickedAsWell()
    {
        for (int i = 4; i <= 60; ++i)
            tabs_->insertTab(i - 1, QStringLiteral("Page: %1 (8.5\" x 11\")").arg(i));
        QAccessibleInterface *list = listOf(*tabs_);
        QCOMPARE(pageTabNames(list).size(), 60);
        QAccessibleInterface *last = list->child(59);
        QCOMPARE(last->text(QAccessible::Name), QStringLiteral("Page: 60 (8.5\" x 11\")"));
        QVERIFY(last->state().offscreen);
        QVERIFY(!list->child(0)->state().offscreen);
        // The arrows show now, after the tabs.
        QVERIFY(!list->child(61)->state().invisible);
        press(last);
        QCOMPARE(tabs_->currentIndex(), 59);
        QVERIFY(!last->state().offscreen);
        QVERIFY(last->state().selected);
        QVERIFY(list->child(0)->state().offscreen);
    }

private:
    std::unique_ptr<PageTabs> tabs_;
};

QTEST_MAIN(PageTabsTest)
#include "pagetabs_test.moc"

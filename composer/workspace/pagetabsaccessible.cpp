// SPDX-License-Identifier: Apache-2.0
#include "workspace/pagetabsaccessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// One page tab: named by its caption, selected while its page shows, and
// picked by its press action.
class PageTabInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The bar is held through QPointer, so once it is deleted the tab reports itself invalid
    // instead of reading freed memory; index_ is never negative, as PageTabAccess::tab checks it.
    PageTabInterface(PageTabBar *bar, int index) : bar_(bar), index_(index) {}

    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    // A tab has no QObject of its own; its parent is the bar's interface.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return bar_ ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? bar_->tabText(index_) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = bar_->tabRect(index_);
        // The tab's rect in screen coordinates, which may lie beyond the bar when the tab is
        // scrolled away.
        return QRect(bar_->mapToGlobal(tab.topLeft()), tab.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = index_ == bar_->currentIndex();
        // Focus goes only to the selected tab while the bar has the keyboard, as paintEvent draws
        // it; a tab outside the room left of the arrows is offscreen.
        s.focused = s.selected && bar_->hasFocus();
        s.disabled = !bar_->isEnabled();
        if (!bar_->isVisible())
            s.invisible = true;
        else if (!bar_->tabRect(index_).intersects(QRect(0, 0, bar_->visibleWidth(), bar_->height())))
            s.offscreen = true;  // scrolled away
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The press action is the only extra interface offered.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Pressing picks the tab as a click does.
        if (name == pressAction() && isValid())
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    const PageTabBar *bar() const { return bar_.data(); }
    int index() const { return index_; }

private:
    QPointer<PageTabBar> bar_;
    int index_;
};

// The bar: its tabs, then the arrow buttons that scroll them.
class PageTabListInterface : public QAccessibleWidget {
public:
    explicit PageTabListInterface(PageTabBar *bar) : QAccessibleWidget(bar, QAccessible::PageTabList)
    {
        // The bar takes ownership of the watcher, so access_ is a plain pointer that lives as long
        // as the bar keeps it.
        auto access = std::make_unique<PageTabAccess>(*bar);
        access_ = access.get();
        bar->setWatcher(std::move(access));
    }

    // Tabs come first, then the two scroll buttons.
    int childCount() const override { return bar()->count() + static_cast<int>(bar()->scrollButtons().size()); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0)
            return nullptr;
        // Tab interfaces are made on request through access_.
        if (index < bar()->count())
            return access_->tab(index);
        const QList<QToolButton *> buttons = bar()->scrollButtons();
        index -= bar()->count();
        return index < buttons.size() ? QAccessible::queryAccessibleInterface(buttons.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        // Tabs are matched through access_, buttons by the widget behind them.
        if (const int tab = access_->indexOf(child); tab >= 0)
            return tab;
        const QList<QToolButton *> buttons = bar()->scrollButtons();
        for (int i = 0; i < buttons.size(); ++i)
            if (child->object() == buttons.at(i))
                return bar()->count() + i;
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = bar()->mapFromGlobal(QPoint(x, y));
        // Visible arrows are checked first; tabAt then gives -1 under the arrows, past the last
        // tab or below the tabs.
        for (QToolButton *button : bar()->scrollButtons())
            if (button->isVisible() && button->geometry().contains(at))
                return QAccessible::queryAccessibleInterface(button);
        const int index = bar()->tabAt(at);
        return index >= 0 ? child(index) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        // With no current tab, child(-1) gives null.
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }

private:
    PageTabBar *bar() const { return static_cast<PageTabBar *>(widget()); }

    PageTabAccess *access_;  // owned by the bar
};

QAccessibleInterface *pageTabListFactory(const QString &key, QObject *object)
{
    // The key is the object's class name; the cast confirms the type.
    if (key == QLatin1String("PageTabBar"))
        if (auto *bar = qobject_cast<PageTabBar *>(object))
            return new PageTabListInterface(bar);
    return nullptr;
}

}  // namespace

PageTabAccess::PageTabAccess(PageTabBar &bar) : bar_(bar) {}

PageTabAccess::~PageTabAccess()
{
    // The interfaces registered for this bar's tabs are deleted with it.
    forget();
}

void PageTabAccess::install()
{
    // The comma expression makes installing the factory the initializer of a static, so it runs on
    // the first call only.
    static const bool installed = (QAccessible::installFactory(pageTabListFactory), true);
    Q_UNUSED(installed);
}

QAccessibleInterface *PageTabAccess::tab(int index)
{
    if (index < 0 || index >= bar_.count())
        return nullptr;
    // An Id whose interface QAccessible no longer holds falls through, and a new interface is made
    // and registered in its place, keyed by the tab's index.
    if (const auto made = made_.constFind(index); made != made_.cend())
        if (QAccessibleInterface *tab = QAccessible::accessibleInterface(*made))
            return tab;
    auto *tab = new PageTabInterface(&bar_, index);
    made_.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
}

int PageTabAccess::indexOf(const QAccessibleInterface *tab) const
{
    // Only page tabs of this bar count; buttons and other bars' tabs give -1.
    const auto *page = dynamic_cast<const PageTabInterface *>(tab);
    return page && page->isValid() && page->bar() == &bar_ ? page->index() : -1;
}

void PageTabAccess::forget()
{
    for (const QAccessible::Id id : std::as_const(made_))
        QAccessible::deleteAccessibleInterface(id);
    made_.clear();
}

void PageTabAccess::tabsChanged()
{
    // The old interfaces go even when assistive technology is inactive, since their indices may
    // name other tabs now. The reorder waits for the event loop in the bar's context, and
    // reorderQueued_ folds every change before it into one: thousands of inserts in one turn of
    // the loop send a single event.
    forget();
    // Reading a sim adds its pages one by one: the list is announced once
    // they are all there.
    if (!QAccessible::isActive() || reorderQueued_)
        return;
    reorderQueued_ = true;
    QTimer::singleShot(0, &bar_, [this] {
        reorderQueued_ = false;
        QAccessibleEvent reorder(&bar_, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    });
}

void PageTabAccess::captionChanged(int index)
{
    // Only a tab whose interface was made reports a new name.
    if (!QAccessible::isActive() || !made_.contains(index))
        return;
    QAccessibleEvent named(&bar_, QAccessible::NameChanged);
    named.setChild(index);
    QAccessible::updateAccessibility(&named);
}

void PageTabAccess::currentChanged(int from, int to)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State selection;
    selection.selected = true;
    // The old and new tab each report a selection change; -1 or an index past the end is skipped.
    for (const int index : {from, to}) {
        if (index < 0 || index >= bar_.count())
            continue;
        QAccessibleStateChangeEvent changed(&bar_, selection);
        changed.setChild(index);
        QAccessible::updateAccessibility(&changed);
    }
    // The focus follows the selection while the bar has the keyboard.
    if (bar_.hasFocus())
        focused();
}

void PageTabAccess::focused()
{
    // The focus event names the current tab as the bar's child.
    if (!QAccessible::isActive() || bar_.currentIndex() < 0)
        return;
    QAccessibleEvent focus(&bar_, QAccessible::Focus);
    focus.setChild(bar_.currentIndex());
    QAccessible::updateAccessibility(&focus);
}

// SPDX-License-Identifier: Apache-2.0
#include "workspace/pagetabs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Measuring and painting share this option, so the widths tabWidth takes match the tabs paintEvent
// draws.
QStyleOptionTab tabOption(const QWidget *bar, const QString &text)
{
    QStyleOptionTab option;
    option.initFrom(bar);
    option.shape = QTabBar::RoundedNorth;
    option.text = text;
    option.documentMode = false;
    return option;
}

}  // namespace

PageTabBar::PageTabBar(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Pages"));
    back_ = new QToolButton(this);
    back_->setObjectName(QStringLiteral("pagesBack"));
    back_->setArrowType(Qt::LeftArrow);
    back_->setAutoRepeat(true);
    back_->setAccessibleName(QStringLiteral("Show earlier tabs"));
    forth_ = new QToolButton(this);
    forth_->setObjectName(QStringLiteral("pagesForth"));
    forth_->setArrowType(Qt::RightArrow);
    forth_->setAutoRepeat(true);
    forth_->setAccessibleName(QStringLiteral("Show later tabs"));
    for (QToolButton *button : {back_, forth_})
        button->setFocusPolicy(Qt::NoFocus);
    // The arrows scroll by a tab: the first one that is not whole.
    connect(back_, &QToolButton::clicked, this, [this] {
        // If the leftmost visible tab is cut off it is shown whole, else the one before it: with
        // starts 0, 100, 200 and offset_ 150, tab 1 sits at -50 and offset_ becomes 100.
        const int first = tabAt(QPoint(0, height() / 2));
        if (first > 0 || (first == 0 && offset_ > 0))
            scrollTo(tabRect(first).left() < 0 ? first : first - 1);
    });
    connect(forth_, &QToolButton::clicked, this, [this] {
        // The tab at the last visible pixel is shown whole if it is cut off, else the next one, up
        // to the last tab.
        const int last = tabAt(QPoint(visibleWidth() - 1, height() / 2));
        if (last >= 0 && last < count())
            scrollTo(tabRect(last).right() >= visibleWidth() ? last : std::min(last + 1, count() - 1));
    });
    placeButtons();
}

PageTabBar::~PageTabBar() = default;

void PageTabBar::setWatcher(std::unique_ptr<PageTabWatcher> watcher)
{
    watcher_ = std::move(watcher);
}

QString PageTabBar::tabText(int index) const
{
    return index >= 0 && index < count() ? captions_.at(index) : QString();
}

// The strip's width may have changed, so the arrows are decided again and updateGeometry lets
// layouts read the new sizeHint.
void PageTabBar::forgetLayout()
{
    startsValid_ = false;
    placeButtons();
    updateGeometry();
    update();
}

void PageTabBar::insertTab(int index, const QString &caption)
{
    // Below 0 inserts first, past the end appends; a width of 0 marks the caption as not measured.
    index = std::clamp(index, 0, count());
    captions_.insert(index, caption);
    widths_.insert(widths_.begin() + index, 0);
    forgetLayout();
    if (watcher_)
        watcher_->tabsChanged();
    // The first tab of an empty bar becomes current; an insert at or before the current tab shifts
    // current_ so the same page stays current under its new index.
    if (current_ < 0) {
        setCurrentIndex(index);
    } else if (index <= current_) {
        ++current_;
        emit currentChanged(current_);
    }
}

void PageTabBar::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    captions_.removeAt(index);
    widths_.erase(widths_.begin() + index);
    forgetLayout();
    if (watcher_)
        watcher_->tabsChanged();
    if (count() == 0) {
        current_ = -1;
        offset_ = 0;
        emit currentChanged(-1);
    } else if (index < current_ || current_ >= count()) {
        --current_;
        emit currentChanged(current_);
    } else if (index == current_) {
        emit currentChanged(current_);
    }
}

void PageTabBar::setTabText(int index, const QString &caption)
{
    if (index < 0 || index >= count() || captions_.at(index) == caption)
        return;
    captions_[index] = caption;
    widths_[static_cast<std::size_t>(index)] = 0;
    forgetLayout();
    if (watcher_)
        watcher_->captionChanged(index);
}

void PageTabBar::clear()
{
    captions_.clear();
    widths_.clear();
    current_ = -1;
    offset_ = 0;
    forgetLayout();
    if (watcher_)
        watcher_->tabsChanged();
}

void PageTabBar::setCurrentIndex(int index)
{
    // Out-of-range requests do nothing, which stops Left on the first tab, Right on the last and
    // End on an empty bar.
    if (index < 0 || index >= count())
        return;
    // Scrolling comes before the equality check, so picking the current tab again still brings it
    // into view.
    scrollTo(index);
    if (index == current_)
        return;
    const int was = current_;
    current_ = index;
    update();
    if (watcher_)
        watcher_->currentChanged(was, index);
    emit currentChanged(index);
}

int PageTabBar::tabHeight() const
{
    // Every tab has the same height, so one sample caption is measured and cached until
    // changeEvent clears height_.
    if (height_ == 0) {
        const QStyleOptionTab option = tabOption(this, QStringLiteral("Page"));
        const int vspace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
        height_ = style()->sizeFromContents(QStyle::CT_TabBarTab, &option,
                                            QSize(1, fontMetrics().height() + vspace), this).height();
    }
    return height_;
}

int PageTabBar::tabWidth(int index) const
{
    int &width = widths_[static_cast<std::size_t>(index)];
    if (width == 0) {
        const QStyleOptionTab option = tabOption(this, captions_.at(index));
        const int hspace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
        const int text = fontMetrics().size(Qt::TextShowMnemonic, captions_.at(index)).width();
        // At least 1, so a measured width never reads as unmeasured and starts rise strictly, as
        // the binary search in tabAt needs.
        width = std::max(1, style()->sizeFromContents(QStyle::CT_TabBarTab, &option,
                                                       QSize(text + hspace, tabHeight()), this).width());
    }
    return width;
}

const std::vector<int> &PageTabBar::starts() const
{
    // count()+1 running totals, the last being the strip's width: widths 80 and 120 give 0, 80,
    // 200. Building them measures every tab not yet measured.
    if (!startsValid_) {
        starts_.resize(static_cast<std::size_t>(count()) + 1);
        int x = 0;
        for (int i = 0; i < count(); ++i) {
            starts_[static_cast<std::size_t>(i)] = x;
            x += tabWidth(i);
        }
        starts_[static_cast<std::size_t>(count())] = x;
        startsValid_ = true;
    }
    return starts_;
}

int PageTabBar::stripWidth() const
{
    return starts().back();
}

int PageTabBar::visibleWidth() const
{
    return back_->isVisible() ? back_->x() : width();
}

QRect PageTabBar::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const std::vector<int> &at = starts();
    const auto i = static_cast<std::size_t>(index);
    return QRect(at[i] - offset_, 0, at[i + 1] - at[i], tabHeight());
}

int PageTabBar::tabAt(QPoint point) const
{
    if (point.y() < 0 || point.y() >= tabHeight() || point.x() < 0 || point.x() >= visibleWidth())
        return -1;
    const std::vector<int> &at = starts();
    const int x = point.x() + offset_;
    // The tab before the first start past x holds x: with starts 0, 80, 200, x 100 gives 1; x 250
    // gives 2, equal to count(), hence -1.
    const auto found = std::upper_bound(at.begin(), at.end(), x);
    const int index = static_cast<int>(found - at.begin()) - 1;
    return index >= 0 && index < count() ? index : -1;
}

void PageTabBar::scrollTo(int index)
{
    if (index < 0 || index >= count())
        return;
    const QRect tab = tabRect(index);
    const int room = visibleWidth();
    // A tab cut off on either side is brought to that edge, but a wide tab never past its own left
    // edge: with room 300 and the tab at 400 to 519 of the strip, offset 0 grows by min(400, 220)
    // = 220, showing it at 180 to 299.
    int offset = offset_;
    if (tab.left() < 0)
        offset += tab.left();
    else if (tab.right() >= room)
        offset += std::min(tab.left(), tab.right() + 1 - room);
    offset = std::clamp(offset, 0, std::max(0, stripWidth() - room));
    if (offset != offset_) {
        offset_ = offset;
        update();
    }
}

void PageTabBar::placeButtons()
{
    // The arrows show only when the tabs do not fit.
    const bool needed = isVisible() && count() > 0 && stripWidth() > width();
    const int side = tabHeight();
    back_->setGeometry(width() - 2 * side, 0, side, side);
    forth_->setGeometry(width() - side, 0, side, side);
    back_->setVisible(needed);
    forth_->setVisible(needed);
    if (!needed)
        offset_ = 0;
}

QSize PageTabBar::sizeHint() const
{
    // The width asked for is capped at 800 pixels; the minimum holds four tab heights, two of them
    // taken by the arrows when they show.
    return QSize(std::min(stripWidth(), 800), tabHeight());
}

QSize PageTabBar::minimumSizeHint() const
{
    return QSize(4 * tabHeight(), tabHeight());
}

void PageTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = QTabBar::RoundedNorth;
    base.rect = QRect(0, tabHeight() - 1, width(), 1);
    base.selectedTabRect = tabRect(current_);
    style()->drawPrimitive(QStyle::PE_FrameTabBarBase, &base, &painter, this);
    // Clipping keeps tabs out from under the arrows; the loop starts at the first tab under the
    // left edge and stops past the room, so only visible tabs are drawn.
    painter.setClipRect(0, 0, visibleWidth(), height());
    const int first = std::max(0, tabAt(QPoint(0, 0)));
    for (int i = first; i < count(); ++i) {
        QStyleOptionTab option = tabOption(this, captions_.at(i));
        option.rect = tabRect(i);
        if (option.rect.left() >= visibleWidth())
            break;
        option.position = count() == 1 ? QStyleOptionTab::OnlyOneTab
                          : i == 0      ? QStyleOptionTab::Beginning
                          : i == count() - 1 ? QStyleOptionTab::End
                                             : QStyleOptionTab::Middle;
        option.selectedPosition = i == current_ - 1 ? QStyleOptionTab::NextIsSelected
                                  : i == current_ + 1 ? QStyleOptionTab::PreviousIsSelected
                                                      : QStyleOptionTab::NotAdjacent;
        if (i == current_) {
            option.state |= QStyle::State_Selected;
            if (hasFocus())
                option.state |= QStyle::State_HasFocus;
        } else {
            // initFrom gave every option the bar's focus state; only the current tab may show it.
            option.state &= ~QStyle::State_HasFocus;
        }
        style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
    }
}

void PageTabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
}

void PageTabBar::wheelEvent(QWheelEvent *event)
{
    // The vertical delta is used if nonzero, else the horizontal; a negative step moves to the
    // next tab, a positive one to the previous, one tab per event whatever its size.
    const int step = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (step == 0 || count() == 0)
        return;
    const int next = std::clamp(current_ + (step < 0 ? 1 : -1), 0, count() - 1);
    setCurrentIndex(next);
}

void PageTabBar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        return setCurrentIndex(current_ - 1);
    case Qt::Key_Right:
        return setCurrentIndex(current_ + 1);
    case Qt::Key_Home:
        return setCurrentIndex(0);
    case Qt::Key_End:
        return setCurrentIndex(count() - 1);
    default:
        QWidget::keyPressEvent(event);
    }
}

void PageTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The arrows are decided first because visibleWidth depends on them; then the current tab is
    // kept in view within the new room.
    placeButtons();
    scrollTo(current_);
}

void PageTabBar::changeEvent(QEvent *event)
{
    // A new font or style measures every tab again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        std::fill(widths_.begin(), widths_.end(), 0);
        height_ = 0;
        forgetLayout();
    }
    QWidget::changeEvent(event);
}

void PageTabBar::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (watcher_)
        watcher_->focused();
}

PageStack::PageStack(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
}

void PageStack::add(QWidget *page)
{
    // Hidden first, so the page stays out of sight until show() picks it; as the stack's child it
    // is deleted with the stack.
    page->hide();
    page->setParent(this);
}

void PageStack::show(QWidget *page)
{
    if (page == shown_)
        return;
    QWidget *old = shown_;
    shown_ = page;
    if (page) {
        // The new page fills the frame's inside and shows before the old one hides; the old one is
        // hidden only while it is still the stack's child.
        page->setGeometry(contentsRect());
        page->show();
    }
    if (old && old->parent() == this)
        old->hide();
}

void PageStack::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (shown_)
        shown_->setGeometry(contentsRect());
}

PageTabs::PageTabs(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new PageTabBar(this);
    bar_->setObjectName(QStringLiteral("pageTabBar"));
    stack_ = new PageStack(this);
    stack_->setObjectName(QStringLiteral("pageStack"));
    column->addWidget(bar_);
    column->addWidget(stack_, 1);
    connect(bar_, &PageTabBar::currentChanged, this, [this](int index) {
        show(index);
        emit currentChanged(index);
    });
}

QWidget *PageTabs::widget(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    // The made widget is stored in its slot through the reference; with no maker the page stays
    // null.
    QWidget *&page = pages_[static_cast<std::size_t>(index)];
    if (!page && make_) {
        page = make_(index);
        stack_->add(page);
    }
    return page;
}

QWidget *PageTabs::madeWidget(int index) const
{
    return index >= 0 && index < count() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int PageTabs::indexOf(const QWidget *page) const
{
    // pages_ holds null for each page not yet made, which a null argument would otherwise match.
    if (!page)
        return -1;
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void PageTabs::show(int index)
{
    QWidget *page = widget(index);
    stack_->show(page);
    if (page)
        keepRecent(page);
}

void PageTabs::keepRecent(QWidget *page)
{
    // The page moves to the back, once only; the oldest go while more than kept remain, never the
    // page just shown. A dropped page's slot goes null after discarding is emitted, and showing it
    // again calls the maker anew.
    recent_.erase(std::remove(recent_.begin(), recent_.end(), page), recent_.end());
    recent_.push_back(page);
    while (static_cast<int>(recent_.size()) > kept) {
        QWidget *oldest = recent_.front();
        recent_.erase(recent_.begin());
        const int index = indexOf(oldest);
        if (index < 0)
            continue;
        emit discarding(index, oldest);
        pages_[static_cast<std::size_t>(index)] = nullptr;
        delete oldest;
    }
}

void PageTabs::setCurrentIndex(int index)
{
    bar_->setCurrentIndex(index);
}

void PageTabs::insertTab(int index, const QString &caption)
{
    index = std::clamp(index, 0, count());
    // pages_ grows first because the bar may emit currentChanged at once, and its handler reads
    // pages_ by the bar's new indices; both clamp alike, so the indices agree.
    pages_.insert(pages_.begin() + index, nullptr);
    bar_->insertTab(index, caption);
}

void PageTabs::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    QWidget *page = pages_[static_cast<std::size_t>(index)];
    // pages_ matches the bar before the bar emits, and the stack drops the page so it keeps no
    // pointer to the widget deleted below.
    pages_.erase(pages_.begin() + index);
    if (stack_->shown() == page)
        stack_->show(nullptr);
    recent_.erase(std::remove(recent_.begin(), recent_.end(), page), recent_.end());
    bar_->removeTab(index);
    delete page;
    // Removing a tab after the current one sends no signal, so the current page is shown here
    // explicitly.
    show(bar_->currentIndex());
}

void PageTabs::clear()
{
    // The bar's clear emits nothing, hence the signal at the end; pages_ is swapped out so it is
    // already empty while the widgets are deleted.
    bar_->clear();
    stack_->show(nullptr);
    recent_.clear();
    std::vector<QWidget *> pages;
    pages.swap(pages_);
    for (QWidget *page : pages)
        delete page;
    emit currentChanged(-1);
}

QSize PageTabs::clientSize() const
{
    return stack_->contentsRect().size();
}

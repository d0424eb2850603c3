// SPDX-License-Identifier: Apache-2.0
#include "workspace/pagearea.h"

#include "commands/document.h"
#include "model/numbers.h"
#include "model/publication.h"
#include "model/files.h"
#include "model/textstyle.h"
#include "platform/settings.h"
#include "preview/pagepreview.h"
#include "workspace/frameselection.h"
#include "workspace/frametool.h"
#include "workspace/guides.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/pasteboard.h"
#include "workspace/snippetframe.h"

#include <QFile>
#include <QHash>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

using composer::Page;
using composer::Publication;
using composer::SnippetUse;

namespace {

// While the mouse drags a window the page is rendered at most this often,
// in milliseconds: the window follows the mouse at once, the page beneath
// a few times a second, and a render never holds the drag up.
constexpr int previewDuringDrag = 150;
// How many of the pages shown last keep their previews for when they are
// shown again: each holds an image of its panel's size, and one of a page
// zoomed far in (more pixels than this) is not kept at all.
constexpr int keptPreviews = 3;
constexpr qint64 largestKeptPreview = 4'000'000;
// How far a paste onto the page it was copied from, or a duplicate, moves
// the copies: right and down, in inches.
constexpr double pasteOffset = 0.25;

}  // namespace

PageArea::PageArea(composer::PublicationDocument &document, composer::PagePreview &preview, QWidget *parent)
    : QWidget(parent), document_(document), publication_(document.publication()), preview_(preview)
{
    setObjectName(QStringLiteral("pageArea"));
    selection_ = new FrameSelection(this);
    guides_ = new Guides(this);
    {
        auto settings = platform::Settings::open();
        snap_.toObjects = platform::Settings::readBool(*settings, QStringLiteral("SnapToObjects")).value_or(true);
        snap_.toGrid = platform::Settings::readBool(*settings, QStringLiteral("SnapToGrid")).value_or(false);
        const std::optional<double> step =
            composer::toNumber(platform::Settings::readText(*settings, QStringLiteral("GridStep")).value_or(QString()));
        if (step && *step >= 0.01 && *step <= 10)
            snap_.gridStep = *step;
    }
    connect(selection_, &FrameSelection::changed, this, &PageArea::selectionChanged);
    previewDue_ = new QTimer(this);
    previewDue_->setSingleShot(true);
    connect(previewDue_, &QTimer::timeout, this, &PageArea::requestPreview);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabs_ = new PageTabs(this);
    tabs_->setObjectName(QStringLiteral("pages"));
    tabs_->setMaker([this](int index) { return makeTab(index); });
    // A page let go takes its windows with it; they are made again with it.
    connect(tabs_, &PageTabs::discarding, this, [this](int index, QWidget *) {
        for (const auto &use : publication_.page(index)->uses())
            frames_.remove(use.get());
    });
    column->addWidget(tabs_);
    connect(tabs_, &PageTabs::currentChanged, this, [this](int index) {
        if (!publication_.readingBack())
            publication_.setCurrentPage(index);
        pageShown();
    });

    auto keys = [this](const QList<QKeySequence> &sequences, int direction) {
        for (const QKeySequence &sequence : sequences) {
            auto *shortcut = new QShortcut(sequence, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, direction] { zoomStep(direction); });
        }
    };
    // Ctrl+= is Ctrl++ on keyboards where + needs Shift.
    keys({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, 1);
    keys({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, -1);
    // The selection's keys, wherever the focus is on the pages.
    auto selectionKey = [this](QKeySequence sequence, void (PageArea::*act)()) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, act);
    };
    selectionKey(QKeySequence::Cut, &PageArea::cutSelection);
    selectionKey(QKeySequence::Copy, &PageArea::copySelection);
    selectionKey(QKeySequence::Paste, &PageArea::paste);
    selectionKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), &PageArea::pasteShared);
    selectionKey(QKeySequence(Qt::CTRL | Qt::Key_D), &PageArea::duplicateSelection);
    selectionKey(QKeySequence::SelectAll, &PageArea::selectAll);

    connectPublication();
}

PageArea::~PageArea()
{
    // The frames and the tabs go before the publication they show, while
    // the area that follows them is still whole.
    frames_.clear();
    delete tabs_;
    tabs_ = nullptr;
}

void PageArea::connectPublication()
{
    Publication &p = publication_;
    connect(&p, &Publication::pageAdded, this, &PageArea::addTab);
    connect(&p, &Publication::pageRemoved, this, [this](int index) { tabs_->removeTab(index); });
    connect(&p, &Publication::pageChanged, this, [this](int index) {
        tabs_->setTabText(index, publication_.page(index)->caption(index + 1));
        if (auto *tab = static_cast<PageTab *>(tabs_->madeWidget(index)))
            tab->layOut();
    });
    connect(&p, &Publication::allPagesAboutToBeDeleted, this, [this] {
        // The windows go with their pages.
        frames_.clear();
        tabs_->clear();
    });
    connect(&p, &Publication::publicationReset, this, &PageArea::rebuild);
    // While a sim is read back the tabs stay where they are: switching to
    // each new page would show (and make the windows of) every page in
    // turn. The page current when the read-back ends is shown then.
    connect(&p, &Publication::currentPageChanged, this, [this](int index) {
        if (!publication_.readingBack())
            tabs_->setCurrentIndex(index);
    });
    connect(&p, &Publication::readBackEnded, this, [this] {
        tabs_->setCurrentIndex(publication_.currentPageIndex());
        for (int i = 0; i < publication_.pageCount(); ++i)
            if (auto *tab = static_cast<PageTab *>(tabs_->madeWidget(i)); tab && tab->populated())
                populate(tab);
    });
    connect(&p, &Publication::useAdded, this, [this](SnippetUse *use) {
        // A sim read back makes the frames of the page shown once it is
        // read, all at once.
        PageTab *tab = tabOf(use->page());
        if (tab && tab->populated() && !publication_.readingBack())
            createFrame(use);
    });
    connect(&p, &Publication::useAboutToBeRemoved, this, [this](SnippetUse *use) {
        selection_->remove(use);
        delete frames_.take(use);
    });
    connect(&p, &Publication::snippetChanged, this, [this](int number) {
        for (SnippetUse *use : publication_.usesOf(number))
            if (SnippetFrame *frame = frames_.value(use)) {
                frame->sync();
                // A frame that goes past the desk makes it larger, once the
                // drag is over: the board does not move under the mouse.
                PageTab *tab = tabOf(use->page());
                if (tab && !dragging_ && !tab->board()->rect().contains(frame->geometry()))
                    tab->layOut();
            }
    });
    connect(&p, &Publication::usesReordered, this, &PageArea::stack);
    connect(&p, &Publication::readBackEnded, this, [this] { readBack_ = true; });
    connect(&p, &Publication::streamsChanged, this, [this] {
        // A stream that became a picture or a text moves in the order.
        if (Page *page = publication_.currentPage())
            stack(page);
    });
    connect(&p, &Publication::useRaised, this, [this](SnippetUse *use) {
        if (SnippetFrame *frame = frames_.value(use))
            frame->setFocus();
    });
    connect(&p, &Publication::currentUseChanged, this, [this](SnippetUse *use) {
        // The strip or a new snippet made another one current: it is what
        // is selected now.
        if (use && !selection_->contains(use))
            selection_->select(use);
        else if (!use)
            selection_->clear();
    });
    // Whatever the engine is given changes what the page looks like.
    for (auto changed : {&Publication::streamsChanged, &Publication::extrasChanged, &Publication::publicationReset,
                         &Publication::readBackEnded})
        connect(&p, changed, this, &PageArea::schedulePreview);
    connect(&p, &Publication::snippetChanged, this, &PageArea::schedulePreview);
    connect(&p, &Publication::pageChanged, this, &PageArea::schedulePreview);
    connect(&p, &Publication::useAdded, this, &PageArea::schedulePreview);
    connect(&p, &Publication::useAboutToBeRemoved, this, &PageArea::schedulePreview);
    connect(&preview_, &composer::PagePreview::rendered, this, [this](const composer::PagePreview::Result &result) {
        // Only the page shown is rendered, and a switch drops what was made
        // for the page before.
        PageTab *tab = previewTab_;
        if (!tab)
            return;
        if (!result.image.isNull())
            tab->showPreview(result.image);
        tab->showPreviewMessage(result.error);
        markOverflows(result.overflowing);
    });
}

PageTab *PageArea::tabOf(const composer::Page *page) const
{
    return static_cast<PageTab *>(tabs_->madeWidget(publication_.indexOf(page)));
}

PageTab *PageArea::currentTab() const
{
    return static_cast<PageTab *>(tabs_->widget(publication_.currentPageIndex()));
}

std::optional<composer::PageScale> PageArea::currentScale() const
{
    if (const PageTab *tab = currentTab())
        return tab->scale();
    return std::nullopt;
}

void PageArea::addTab(int index)
{
    tabs_->insertTab(index, publication_.page(index)->caption(index + 1));
}

PageTab *PageArea::makeTab(int index)
{
    // Made when the page is first shown: a sim of thousands of pages makes
    // only the pages the user looks at.
    auto *tab = new PageTab(*publication_.page(index), zoom_, tabs_);
    tab->board()->setGuides(guides_);
    tab->addRulers(*guides_);
    tab->board()->setSnapOptions(&snap_);
    auto *tool = new FrameTool(document_, *selection_, snap_, *guides_, tab->board());
    connect(tool, &FrameTool::editRequested, this, &PageArea::editRequested);
    connect(tool, &FrameTool::menuRequested, this, &PageArea::showMenu);
    // While a frame is dragged the page follows a few times a second; once
    // it is let go, at once, and the desk grows to hold where it went.
    connect(tool, &FrameTool::dragChanged, this, [this, tab](bool dragging) {
        dragging_ = dragging;
        if (!dragging) {
            tab->layOut();
            previewDue_->start(0);
        }
    });
    connect(tab, &PageTab::firstShown, this, &PageArea::populate);
    // A new size, a new zoom: the preview is made again at the new size.
    connect(tab, &PageTab::laidOut, this, [this](PageTab *laid) {
        if (laid->isVisible())
            schedulePreview();
    });
    connect(tab, &PageTab::zoomWheel, this, [this](int steps, QPoint at) {
        for (int i = 0; i < std::abs(steps); ++i)
            zoomStep(steps, at);
    });
    connect(tab, &PageTab::fileDropped, this, [this, tab](const QByteArray &name, QPoint at) {
        document_.dropFile(composer::droppedFileStream(name),
                           composer::inchesOf(QRect(at, composer::droppedSnippetSize), tab->scale()));
    });
    return tab;
}

void PageArea::rebuild()
{
    // The windows go with their pages.
    frames_.clear();
    tabs_->clear();
    for (int i = 0; i < publication_.pageCount(); ++i)
        addTab(i);
    tabs_->setCurrentIndex(publication_.currentPageIndex());
}

void PageArea::populate(PageTab *tab)
{
    // Snippet windows are made when their page is first shown, so a sim of
    // thousands of pages opens without making all of its windows at once.
    tab->setPopulated();
    const int index = tabs_->indexOf(tab);
    if (index < 0)
        return;
    // Made bottom first, each new frame lies over the ones before it: the
    // page stacks without moving any.
    const Page *page = publication_.page(index);
    for (SnippetUse *use : publication_.printOrder(page))
        createFrame(use, false);
    stack(page);
    tab->layOut();
}

void PageArea::createFrame(SnippetUse *use, bool restack)
{
    if (frames_.contains(use))
        return;
    PageTab *tab = tabOf(use->page());
    if (!tab)
        return;
    auto *frame = new SnippetFrame(document_, *use, tab->board());
    frame->setShowStreams(showStreams_);
    frame->setSelected(selection_->contains(use));
    connect(frame, &SnippetFrame::editRequested, this, &PageArea::editRequested);
    connect(frame, &SnippetFrame::nudgeRequested, this, &PageArea::nudgeSelection);
    connect(frame, &SnippetFrame::deleteRequested, this, &PageArea::deleteSelection);
    connect(frame, &SnippetFrame::menuRequested, this, &PageArea::showMenu);
    connect(frame, &SnippetFrame::focusedIn, this, [this](SnippetFrame *focused) {
        if (!selection_->contains(&focused->use()))
            selection_->select(&focused->use());
    });
    connect(frame, &SnippetFrame::walkRequested, this,
            [this, frame](bool forward, bool *walked) { *walked = walk(frame, forward); });
    frames_.insert(use, frame);
    frame->show();
    if (restack) {
        stack(use->page());
        if (!tab->board()->rect().contains(frame->geometry()))
            tab->layOut();
    }
}

void PageArea::stack(const Page *page)
{
    PageTab *tab = tabOf(page);
    if (!tab)
        return;
    // The frames as they should stack, bottom first, and where each stands
    // now among the board's children. A raise costs a pass over the
    // siblings, so only the frames out of place move: those off the longest
    // run that already stands in order. A new frame or one brought forward
    // is one move, not one for every frame of the page.
    std::vector<SnippetFrame *> order;
    for (SnippetUse *use : publication_.printOrder(page))
        if (SnippetFrame *frame = frames_.value(use))
            order.push_back(frame);
    QHash<const QObject *, int> standing;
    const QObjectList &children = tab->board()->children();
    for (int i = 0; i < children.size(); ++i)
        standing.insert(children[i], i);
    std::vector<int> at(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        at[i] = standing.value(order[i], -1);
    // The longest increasing run of standings, by patience sorting.
    std::vector<int> tails, tailOf(order.size(), -1), before(order.size(), -1);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto place = std::lower_bound(tails.begin(), tails.end(), at[i],
                                            [&at](int index, int value) { return at[index] < value; });
        const auto length = place - tails.begin();
        if (length > 0)
            before[i] = tails[length - 1];
        if (place == tails.end())
            tails.push_back(int(i));
        else
            *place = int(i);
    }
    std::vector<bool> inPlace(order.size(), false);
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[i])
        inPlace[i] = true;
    // Top down: each frame out of place goes right under the one that is
    // to lie over it, which already lies where it should.
    for (std::size_t i = order.size(); i-- > 0;)
        if (!inPlace[i]) {
            if (i + 1 == order.size())
                order[i]->raise();
            else
                order[i]->stackUnder(order[i + 1]);
        }
    tab->board()->raiseOverlay();
}

void PageArea::selectionChanged()
{
    // Anything chosen anew ends a run of nudges.
    document_.endNudges();
    for (SnippetFrame *frame : std::as_const(frames_))
        frame->setSelected(selection_->contains(&frame->use()));
    SnippetUse *current = selection_->current();
    if (current && current != publication_.currentUse())
        publication_.makeCurrent(current);
    // After a rubber band the keys go to the frames it selected.
    if (SnippetFrame *frame = frames_.value(current))
        if (PageTab *tab = tabOf(current->page()); tab && tab->board()->hasFocus())
            frame->setFocus();
}

std::vector<SnippetUse *> PageArea::selectedHere() const
{
    std::vector<SnippetUse *> here;
    const Page *page = publication_.currentPage();
    for (SnippetUse *use : selection_->uses())
        if (use->page() == page && publication_.indexOfUse(use) >= 0)
            here.push_back(use);
    return here;
}

bool PageArea::walk(SnippetFrame *from, bool forward)
{
    const std::vector<SnippetUse *> order = publication_.printOrder(from->use().page());
    const auto at = std::find(order.begin(), order.end(), &from->use());
    if (at == order.end())
        return false;
    const auto index = at - order.begin() + (forward ? 1 : -1);
    if (index < 0 || index >= static_cast<qsizetype>(order.size()))
        return false;
    SnippetUse *next = order[static_cast<std::size_t>(index)];
    selection_->select(next);
    if (SnippetFrame *frame = frames_.value(next))
        frame->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void PageArea::nudgeSelection(double dx, double dy)
{
    std::vector<int> numbers;
    for (SnippetUse *use : selectedHere())
        numbers.push_back(use->number());
    if (!numbers.empty())
        document_.nudgeSnippets(numbers, dx, dy);
}

void PageArea::deleteSelection()
{
    // Once the key or the click is over: deleting destroys the frame that
    // took it.
    const std::vector<SnippetUse *> uses = selectedHere();
    QTimer::singleShot(0, this, [this, uses] { document_.closeUses(uses, QStringLiteral("Delete")); });
}

void PageArea::alignSelection(composer::Alignment alignment, bool toPage)
{
    const std::vector<SnippetUse *> uses = selectedHere();
    std::optional<composer::PageScale> scale = currentScale();
    if (uses.empty() || !scale)
        return;
    std::vector<composer::Inches> rects;
    for (SnippetUse *use : uses)
        rects.push_back(publication_.inchesOf(use));
    const composer::Inches paper{scale->originX, scale->originY, scale->widthInches, scale->heightInches};
    moveTo(uses, composer::aligned(rects, alignment, toPage || uses.size() == 1 ? paper : composer::boundsOf(rects)),
           QStringLiteral("Align"));
}

void PageArea::moveTo(const std::vector<SnippetUse *> &uses, const std::vector<composer::Inches> &placed,
                      const QString &verb)
{
    std::vector<composer::SnippetPlace> places;
    for (std::size_t i = 0; i < uses.size() && i < placed.size(); ++i)
        places.push_back({uses[i]->number(), placed[i].x, placed[i].y});
    document_.moveSnippets(places, verb);
}

void PageArea::spreadSelection(composer::Spread direction)
{
    const std::vector<SnippetUse *> uses = selectedHere();
    std::vector<composer::Inches> rects;
    for (SnippetUse *use : uses)
        rects.push_back(publication_.inchesOf(use));
    moveTo(uses, composer::spread(rects, direction), QStringLiteral("Distribute"));
}

std::vector<composer::SnippetCopy> PageArea::copiesOf(const std::vector<SnippetUse *> &uses) const
{
    std::vector<composer::SnippetCopy> copies;
    for (SnippetUse *use : uses)
        copies.push_back({publication_.stream(use->number()), publication_.shape(use->number())});
    return copies;
}

void PageArea::copySelection()
{
    const std::vector<SnippetUse *> uses = selectedHere();
    if (uses.empty())
        return;
    copied_ = copiesOf(uses);
    copiedNumbers_.clear();
    for (SnippetUse *use : uses)
        copiedNumbers_.push_back(use->number());
    copiedFrom_ = publication_.currentPage();
    pastedOnSource_ = 0;
}

void PageArea::cutSelection()
{
    copySelection();
    const std::vector<SnippetUse *> uses = selectedHere();
    QTimer::singleShot(0, this, [this, uses] { document_.closeUses(uses, QStringLiteral("Cut")); });
}

void PageArea::selectMade(const std::vector<SnippetUse *> &made)
{
    if (made.empty())
        return;
    selection_->set(QList<SnippetUse *>(made.begin(), made.end()));
    if (SnippetFrame *frame = frames_.value(made.back()))
        frame->setFocus();
}

void PageArea::paste()
{
    Page *page = publication_.currentPage();
    if (!page || copied_.empty())
        return;
    // Onto the page they came from, each paste a step further, so that the
    // copies do not hide what they copy.
    const double offset = page == copiedFrom_ ? pasteOffset * ++pastedOnSource_ : 0;
    selectMade(document_.pasteCopies(page, copied_, offset, -offset, QStringLiteral("Paste")));
}

void PageArea::pasteShared()
{
    if (Page *page = publication_.currentPage())
        selectMade(document_.pasteShared(page, copiedNumbers_));
}

void PageArea::duplicateSelection()
{
    const std::vector<SnippetUse *> uses = selectedHere();
    if (Page *page = publication_.currentPage(); page && !uses.empty())
        selectMade(document_.pasteCopies(page, copiesOf(uses), pasteOffset, -pasteOffset, QStringLiteral("Duplicate")));
}

void PageArea::selectAll()
{
    QList<SnippetUse *> all;
    if (const Page *page = publication_.currentPage())
        for (const auto &use : page->uses())
            all.append(use.get());
    selection_->set(all);
}

void PageArea::bringForward()
{
    moveInOrder(1);
}

void PageArea::sendBackward()
{
    moveInOrder(-1);
}

void PageArea::moveInOrder(int direction)
{
    SnippetUse *use = selection_->current();
    if (!use || publication_.indexOfUse(use) < 0)
        return;
    // Within its own kind: the page prints every picture first, then every
    // text, whatever their order in its list.
    const bool picture = publication_.pictureOf(use->number()).has_value();
    const auto &uses = use->page()->uses();
    const int from = publication_.indexOfUse(use);
    for (int i = from + direction; i >= 0 && i < static_cast<int>(uses.size()); i += direction) {
        if (publication_.pictureOf(uses[static_cast<std::size_t>(i)]->number()).has_value() != picture)
            continue;
        document_.reorderUse(use, i,
                             QStringLiteral("%1 snippet %2")
                                 .arg(direction > 0 ? QStringLiteral("Bring forward") : QStringLiteral("Send backward"))
                                 .arg(use->number()));
        return;
    }
    if (picture && direction > 0 && uses.size() > 1) {
        // Nothing above it of its kind: say why it stays.
        if (SnippetFrame *frame = frames_.value(use))
            QToolTip::showText(frame->mapToGlobal(QPoint(0, 0)),
                               QStringLiteral("A picture prints under every text of its page, so it cannot come "
                                              "forward over a text."),
                               frame);
    }
}

void PageArea::showMenu(QPoint globalPosition)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("frameMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    const std::vector<SnippetUse *> uses = selectedHere();
    const bool some = !uses.empty();
    auto add = [menu](QMenu *to, const QString &text, const QKeySequence &keys, bool enabled, auto act) {
        QAction *action = to->addAction(text, act);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);  // shown only; the page area has the keys
        action->setEnabled(enabled);
        Q_UNUSED(menu);
        return action;
    };
    SnippetUse *current = selection_->current();
    add(menu, QStringLiteral("Edit stream..."), QKeySequence(Qt::Key_Return), current != nullptr,
        [this, current] { emit editRequested(current); });
    add(menu, QStringLiteral("Delete"), QKeySequence::Delete, some, [this] { deleteSelection(); });
    menu->addSeparator();
    add(menu, QStringLiteral("Cut"), QKeySequence::Cut, some, [this] { cutSelection(); });
    add(menu, QStringLiteral("Copy"), QKeySequence::Copy, some, [this] { copySelection(); });
    add(menu, QStringLiteral("Paste"), QKeySequence::Paste, !copied_.empty(), [this] { paste(); });
    add(menu, QStringLiteral("Paste as shared"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
        !copiedNumbers_.empty(), [this] { pasteShared(); })
        ->setToolTip(QStringLiteral("The same snippets on this page too: a change to one shows on every page."));
    add(menu, QStringLiteral("Duplicate"), QKeySequence(Qt::CTRL | Qt::Key_D), some, [this] { duplicateSelection(); });
    menu->addSeparator();
    add(menu, QStringLiteral("Bring forward"), {}, current != nullptr, [this] { bringForward(); })
        ->setToolTip(QStringLiteral("Pictures print under texts: a picture comes forward over other pictures only."));
    add(menu, QStringLiteral("Send backward"), {}, current != nullptr, [this] { sendBackward(); });
    menu->addSeparator();
    const std::pair<composer::Alignment, QString> lines[] = {
        {composer::Alignment::Left, QStringLiteral("Left edges")},
        {composer::Alignment::Centre, QStringLiteral("Centres")},
        {composer::Alignment::Right, QStringLiteral("Right edges")},
        {composer::Alignment::Top, QStringLiteral("Top edges")},
        {composer::Alignment::Middle, QStringLiteral("Middles")},
        {composer::Alignment::Bottom, QStringLiteral("Bottom edges")}};
    QMenu *align = menu->addMenu(QStringLiteral("Align"));
    align->setEnabled(uses.size() > 1);
    for (const auto &[alignment, text] : lines)
        add(align, text, {}, true, [this, alignment] { alignSelection(alignment, false); });
    QMenu *toPage = menu->addMenu(QStringLiteral("Align to page"));
    toPage->setEnabled(some);
    for (const auto &[alignment, text] : lines)
        add(toPage, text, {}, true, [this, alignment] { alignSelection(alignment, true); });
    QMenu *spread = menu->addMenu(QStringLiteral("Distribute"));
    spread->setEnabled(uses.size() > 2);
    add(spread, QStringLiteral("Horizontally"), {}, true, [this] { spreadSelection(composer::Spread::Horizontally); });
    add(spread, QStringLiteral("Vertically"), {}, true, [this] { spreadSelection(composer::Spread::Vertically); });
    menu->addSeparator();
    QAction *objects = menu->addAction(QStringLiteral("Snap to page, frames and guides"), [this](bool on) {
        composer::SnapOptions options = snap_;
        options.toObjects = on;
        setSnapOptions(options);
    });
    objects->setCheckable(true);
    objects->setChecked(snap_.toObjects);
    objects->setToolTip(QStringLiteral("Alt held while dragging lets a frame go where the mouse puts it."));
    QAction *grid = menu->addAction(QStringLiteral("Snap to grid"), [this](bool on) {
        composer::SnapOptions options = snap_;
        options.toGrid = on;
        setSnapOptions(options);
    });
    grid->setCheckable(true);
    grid->setChecked(snap_.toGrid);
    QMenu *steps = menu->addMenu(QStringLiteral("Grid step"));
    for (double step : {0.1, 0.125, 0.25, 0.5, 1.0}) {
        QAction *choice = steps->addAction(composer::fixed(step, step == 0.125 ? 3 : 2) + QStringLiteral(" in"),
                                           [this, step] {
                                               composer::SnapOptions options = snap_;
                                               options.gridStep = step;
                                               setSnapOptions(options);
                                           });
        choice->setCheckable(true);
        choice->setChecked(snap_.gridStep == step);
    }
    add(menu, QStringLiteral("Clear guides"), {}, !guides_->lines().empty(), [this] { guides_->clear(); });
    menu->popup(globalPosition);
}

void PageArea::setSnapOptions(const composer::SnapOptions &options)
{
    snap_ = options;
    auto settings = platform::Settings::open();
    settings->setValue(QStringLiteral("SnapToObjects"), snap_.toObjects);
    settings->setValue(QStringLiteral("SnapToGrid"), snap_.toGrid);
    settings->setValue(QStringLiteral("GridStep"), QString::fromLatin1(composer::shortestBytes(snap_.gridStep)));
    for (PageTab *tab : tabs_->findChildren<PageTab *>())
        tab->board()->update();
    update();
    for (QWidget *overlay : findChildren<QWidget *>(QStringLiteral("boardOverlay")))
        overlay->update();
}

void PageArea::simNamed(const QString &simFile)
{
    if (readBack_)
        guides_->opened(simFile);
    else
        guides_->saved(simFile);
    readBack_ = false;
}

void PageArea::setShowStreams(bool on)
{
    showStreams_ = on;
    for (SnippetFrame *frame : std::as_const(frames_))
        frame->setShowStreams(on);
}

void PageArea::reloadStreams(int number)
{
    for (SnippetUse *use : publication_.usesOf(number))
        if (SnippetFrame *frame = frames_.value(use))
            frame->refreshPreview();
}

void PageArea::reloadFile(const QByteArray &fileName)
{
    for (SnippetFrame *frame : std::as_const(frames_))
        if (const QByteArray &stream = publication_.stream(frame->use().number());
            stream == fileName || composer::includedFile(stream) == fileName)
            frame->refreshPreview();
    // The file's new text prints: the page shows it.
    schedulePreview();
}

void PageArea::schedulePreview()
{
    if (!previewDue_->isActive())
        previewDue_->start(dragging_ ? previewDuringDrag : 0);
}

void PageArea::requestPreview()
{
    PageTab *tab = currentTab();
    // A sim being read back shows its page once it is read; a hidden
    // workspace shows nothing.
    if (!tab || !tab->isVisible() || publication_.readingBack())
        return;
    previewTab_ = tab;
    composer::PagePreview::Draft draft;
    if (draftNumber_ >= 1 && draftNumber_ <= publication_.streams().size())
        draft = {draftNumber_, draft_};
    preview_.request(publication_, publication_.currentPageIndex(), tab->previewPixels(), draft);
}

void PageArea::markOverflows(const QSet<int> &overflowing)
{
    for (SnippetFrame *frame : std::as_const(frames_))
        if (frame->use().page() == publication_.currentPage() || frame->isOverflowing())
            frame->setOverflowing(frame->use().page() == publication_.currentPage() &&
                                  overflowing.contains(frame->use().number()));
}

void PageArea::showDraft(int number, const QByteArray &stream)
{
    draftNumber_ = number;
    draft_ = stream;
    schedulePreview();
}

void PageArea::dropDraft()
{
    if (draftNumber_ == 0)
        return;
    draftNumber_ = 0;
    draft_.clear();
    schedulePreview();
}

void PageArea::pageShown()
{
    // Nothing made for the page shown before may arrive on this one.
    preview_.cancel();
    previewTab_ = nullptr;
    previewed_.removeIf([](const QPointer<PageTab> &tab) { return tab.isNull(); });
    // The selection is of the page shown: its current frame, if it has one.
    SnippetUse *current = publication_.currentUse();
    if (current && current->page() == publication_.currentPage())
        selection_->select(current);
    else
        selection_->clear();
    if (PageTab *tab = static_cast<PageTab *>(tabs_->widget(tabs_->currentIndex()))) {
        previewed_.removeAll(tab);
        previewed_.prepend(tab);
    }
    while (previewed_.size() > keptPreviews)
        if (PageTab *old = previewed_.takeLast())
            old->dropPreview();
    for (qsizetype i = 1; i < previewed_.size(); ++i) {
        const QSize kept = previewed_[i]->preview().size();
        if (qint64(kept.width()) * kept.height() > largestKeptPreview)
            previewed_[i]->dropPreview();
    }
    previewDue_->start(0);
}

void PageArea::setZoom(const composer::Zoom &zoom)
{
    zoom_ = zoom;
    emit zoomChanged(zoom_);
    // The page tabs read the zoom when they are laid out: the others when
    // they are next shown.
    if (PageTab *tab = currentTab())
        tab->zoomAround(tab->viewport()->rect().center());
}

void PageArea::zoomStep(int direction, std::optional<QPoint> at)
{
    PageTab *tab = currentTab();
    if (!tab)
        return;
    const double now = zoom_.mode == composer::Zoom::Mode::Percent ? zoom_.percent : tab->zoomPercent();
    zoom_ = {composer::Zoom::Mode::Percent, direction > 0 ? composer::zoomStepIn(now) : composer::zoomStepOut(now)};
    emit zoomChanged(zoom_);
    tab->zoomAround(at.value_or(tab->viewport()->rect().center()));
}

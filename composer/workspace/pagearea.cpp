// SPDX-License-Identifier: Apache-2.0
#include "workspace/pagearea.h"

#include "commands/document.h"
#include "model/publication.h"
#include "model/files.h"
#include "model/textstyle.h"
#include "preview/pagepreview.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/snippetframe.h"

#include <QFile>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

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

}  // namespace

PageArea::PageArea(composer::PublicationDocument &document, composer::PagePreview &preview, QWidget *parent)
    : QWidget(parent), document_(document), publication_(document.publication()), preview_(preview)
{
    setObjectName(QStringLiteral("pageArea"));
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
    connect(&p, &Publication::readBackEnded, this,
            [this] { tabs_->setCurrentIndex(publication_.currentPageIndex()); });
    connect(&p, &Publication::useAdded, this, [this](SnippetUse *use) {
        PageTab *tab = tabOf(use->page());
        if (tab && tab->populated())
            createFrame(use);
    });
    connect(&p, &Publication::useAboutToBeRemoved, this, [this](SnippetUse *use) { delete frames_.take(use); });
    connect(&p, &Publication::snippetChanged, this, [this](int number) {
        for (SnippetUse *use : publication_.usesOf(number))
            if (SnippetFrame *frame = frames_.value(use))
                frame->sync();
    });
    connect(&p, &Publication::useRaised, this, [this](SnippetUse *use) {
        if (SnippetFrame *frame = frames_.value(use)) {
            frame->raise();
            frame->setFocus();
        }
    });
    connect(&p, &Publication::currentUseChanged, this, [this](SnippetUse *use) {
        // The new current window is marked, the one before dimmed again.
        if (marked_)
            marked_->showMarking();
        marked_ = use ? frames_.value(use) : nullptr;
        if (marked_)
            marked_->showMarking();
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
    connect(tab, &PageTab::fileDropped, this, [this, tab](const QString &name, QPoint at) {
        document_.dropFile(composer::droppedFileStream(QFile::encodeName(name)),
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
    for (const auto &use : publication_.page(index)->uses())
        createFrame(use.get());
}

void PageArea::createFrame(SnippetUse *use)
{
    if (frames_.contains(use))
        return;
    PageTab *tab = tabOf(use->page());
    if (!tab)
        return;
    auto *frame = new SnippetFrame(document_, *use, tab->panel());
    frame->setShowStreams(showStreams_);
    connect(frame, &SnippetFrame::editRequested, this, &PageArea::editRequested);
    // While a window is dragged the page follows a few times a second; once
    // it is let go, at once.
    connect(frame, &SnippetFrame::dragChanged, this, [this, frame](bool dragging) {
        dragged_ = dragging ? frame : nullptr;
        if (!dragging)
            previewDue_->start(0);
    });
    frames_.insert(use, frame);
    if (use == publication_.currentUse())
        marked_ = frame;
    frame->show();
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
        previewDue_->start(dragged_ ? previewDuringDrag : 0);
}

void PageArea::requestPreview()
{
    PageTab *tab = currentTab();
    // A sim being read back shows its page once it is read; a hidden
    // workspace shows nothing.
    if (!tab || !tab->isVisible() || publication_.readingBack())
        return;
    previewTab_ = tab;
    markOverflows();
    if (draftNumber_ >= 1 && draftNumber_ <= publication_.streams().size()) {
        const int page = publication_.currentPageIndex();
        preview_.request(composer::withDraftStream(composer::PagePreview::pageFacts(publication_, page), draftNumber_,
                                                   publication_.stream(draftNumber_), draft_),
                         tab->previewPixels());
        return;
    }
    preview_.request(publication_, publication_.currentPageIndex(), tab->previewPixels());
}

void PageArea::markOverflows()
{
    if (!measure_)
        return;
    for (SnippetFrame *frame : std::as_const(frames_)) {
        const int number = frame->use().number();
        if (!frame->isVisible() && !frame->isOverflowing())
            continue;
        const QByteArray &stream = number == draftNumber_ ? draft_ : publication_.stream(number);
        // Only wrapped text is measured: a text without a wrap line (or a
        // picture) is not asked about.
        bool past = false;
        if (frame->isVisible() && !publication_.pictureOf(number) &&
            (stream.contains("wrap") || !composer::includedFile(stream).isEmpty() || composer::isExistingFile(stream))) {
            const composer::Inches at = publication_.inchesOf(number);
            past = measure_(at.width, at.height, stream) > 0;
        }
        frame->setOverflowing(past);
    }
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

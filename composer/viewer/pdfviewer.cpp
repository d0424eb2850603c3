// SPDX-License-Identifier: Apache-2.0
#include "viewer/pdfviewer.h"

#include "platform/hints.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "viewer/quickbar.h"

#include <QApplication>
#include <QCloseEvent>

#include <algorithm>
#include <cstdlib>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using platform::iconButton;

namespace {

// Each zoom in multiplies the factor by 1.25 and each zoom out divides by it: from 1.0, two steps
// in give 1.5625 and two steps out give 0.64. zoomBy keeps every result within smallestZoom and
// largestZoom.
constexpr double zoomStep = 1.25;
constexpr double smallestZoom = 0.1;
constexpr double largestZoom = 8.0;

// The viewer's size before it is placed, and the least it takes at first.
constexpr QSize designedSize(544, 375);

// The share of the screen a viewer takes at first: a page is taller than
// wide, and the bookmarks stand beside it.
constexpr double firstWidthShare = 0.7;
// For an available area of 1920 by 1080, the first size is 1344 by 918. placeWindows then raises
// it to at least designedSize and cuts it to the area.
constexpr double firstHeightShare = 0.85;

// Where the viewer was left, in the settings beside the others.
const char *const placeNames[] = {"Viewerx", "Viewery", "Viewerw", "Viewerh"};

}  // namespace

// Qt::Window makes the viewer a top-level window even though it has a parent, so it can be moved,
// maximised and minimised on its own.
PdfViewer::PdfViewer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PdfViewer"));
    setWindowTitle(QStringLiteral("PDF Viewer"));
    // This size holds only until the first show, when placeWindows sets the real size.
    resize(designedSize);

    document_ = new QPdfDocument(this);
    view_ = new QPdfView(this);
    view_->setObjectName(QStringLiteral("pdfView"));
    view_->setAccessibleName(QStringLiteral("PDF pages"));
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);

    bookmarks_ = new QPdfBookmarkModel(this);
    bookmarks_->setDocument(document_);
    outline_ = new QTreeView(this);
    outline_->setObjectName(QStringLiteral("bookmarks"));
    outline_->setAccessibleName(QStringLiteral("Bookmarks"));
    outline_->setModel(bookmarks_);
    outline_->setHeaderHidden(true);
    outline_->setUniformRowHeights(true);
    outline_->header()->setStretchLastSection(true);
    // Both activation and a single click jump to the bookmark's page. goToPage ignores a page
    // outside the document.
    connect(outline_, &QTreeView::activated, this, [this](const QModelIndex &index) {
        goToPage(index.data(int(QPdfBookmarkModel::Role::Page)).toInt());
    });
    connect(outline_, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        goToPage(index.data(int(QPdfBookmarkModel::Role::Page)).toInt());
    });

    // problem_ shares the stacked area with the view, and showPdf and documentChanged switch
    // between them. A file that fails to load therefore shows its reason in place of the pages.
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setAlignment(Qt::AlignCenter);
    problem_->setWordWrap(true);
    problem_->setMargin(12);
    pages_ = new QStackedWidget(this);
    pages_->addWidget(view_);
    pages_->addWidget(problem_);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("viewerSplit"));
    split->addWidget(outline_);
    split->addWidget(pages_);
    split->setStretchFactor(1, 1);
    // These sizes split designedSize's 544 pixel width, giving 150 to the bookmarks. The stretch
    // factor gives any later growth to the pages alone.
    split->setSizes({150, 394});
    // The outline starts hidden. The bookmarks button shows it, and each reset of the bookmark
    // model sets that button.
    outline_->hide();

    // buildToolBar connects to bookmarks_ and creates pageNumber_, which the navigator handler
    // below writes to, so it must run here.
    buildToolBar();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolBar_);
    column->addWidget(split, 1);

    // Changes to both the status and the page count refresh the spin box range, the count label
    // and the widget the stack shows.
    connect(document_, &QPdfDocument::statusChanged, this, &PdfViewer::documentChanged);
    connect(document_, &QPdfDocument::pageCountChanged, this, &PdfViewer::documentChanged);
    connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int page) {
        // The blocker keeps the spin box from reporting the value it is given. Otherwise goToPage
        // would run again for the page just reached.
        const QSignalBlocker quiet(pageNumber_);
        // The navigator counts pages from 0 and the spin box from 1, so page 0 shows as 1.
        pageNumber_->setValue(page + 1);
    });

    // The quick bar has the viewer as its parent, so it is deleted with the viewer, but its window
    // flags make it a separate window.
    quickBar_ = new QuickBar(this);
}

PdfViewer::~PdfViewer()
{
    // writePlace runs first, while place_ still holds the last normal position and size noted by
    // notePlace.
    writePlace();
    // The document announces its closing: the viewer, half gone, must not
    // hear it, and the view and the outline that use it go first.
    disconnect(document_, nullptr, this, nullptr);
    // Deleting these by hand fixes the order: the view and the bookmark model that use document_
    // go before the document itself.
    delete view_;
    delete bookmarks_;
    delete document_;
}

void PdfViewer::buildToolBar()
{
    toolBar_ = new QWidget(this);
    toolBar_->setObjectName(QStringLiteral("viewerTools"));
    auto *row = new QHBoxLayout(toolBar_);
    row->setContentsMargins(3, 2, 3, 2);
    row->setSpacing(2);
    QStyle *s = style();
    QToolButton *outline = iconButton(toolBar_, "showBookmarks", QStringLiteral("Show or hide the bookmarks"),
                                      s->standardIcon(QStyle::SP_FileDialogListView));
    outline->setCheckable(true);
    connect(outline, &QToolButton::toggled, this, [this](bool on) { outline_->setVisible(on); });
    connect(bookmarks_, &QAbstractItemModel::modelReset, this, [this, outline] {
        // A document with an outline opens with it shown.
        outline->setChecked(bookmarks_->rowCount() > 0);
        outline_->expandAll();
    });
    QToolButton *previous = iconButton(toolBar_, "previousPage", QStringLiteral("Previous page"),
                                       s->standardIcon(QStyle::SP_ArrowUp));
    QToolButton *next = iconButton(toolBar_, "nextPage", QStringLiteral("Next page"),
                                   s->standardIcon(QStyle::SP_ArrowDown));
    // At the first page this asks for page -1, and at the last page it asks for pageCount.
    // goToPage ignores both, so the buttons do nothing at either end.
    connect(previous, &QToolButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(next, &QToolButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    auto *pageLabel = new QLabel(QStringLiteral("&Page:"), toolBar_);
    pageNumber_ = new QSpinBox(toolBar_);
    pageNumber_->setObjectName(QStringLiteral("pageNumber"));
    // The range stays 1 to 1 until a document arrives, and documentChanged widens it to the page
    // count.
    pageNumber_->setRange(1, 1);
    // With keyboard tracking off, typing 12 makes a single jump when editing ends, rather than
    // going to page 1 first.
    pageNumber_->setKeyboardTracking(false);
    pageLabel->setBuddy(pageNumber_);
    connect(pageNumber_, &QSpinBox::valueChanged, this, [this](int page) { goToPage(page - 1); });
    pageCount_ = new QLabel(toolBar_);
    pageCount_->setObjectName(QStringLiteral("pageCount"));
    QToolButton *zoomOut = iconButton(toolBar_, "zoomOut", QStringLiteral("Zoom out"), QIcon());
    zoomOut->setText(QStringLiteral("\u2212"));
    QToolButton *zoomIn = iconButton(toolBar_, "zoomIn", QStringLiteral("Zoom in"), QIcon());
    zoomIn->setText(QStringLiteral("+"));
    QToolButton *fitWidth = iconButton(toolBar_, "fitWidth", QStringLiteral("Fit the page width"), QIcon());
    // The ampersands set Alt+W for Width and Alt+H for Whole.
    fitWidth->setText(QStringLiteral("&Width"));
    QToolButton *fitPage = iconButton(toolBar_, "fitPage", QStringLiteral("Show whole pages"), QIcon());
    fitPage->setText(QStringLiteral("W&hole"));
    connect(zoomOut, &QToolButton::clicked, this, [this] { zoomBy(1 / zoomStep); });
    connect(zoomIn, &QToolButton::clicked, this, [this] { zoomBy(zoomStep); });
    // The zoom keys readers share; Ctrl+= is Ctrl++ typed without Shift.
    const std::pair<QKeySequence, QToolButton *> keys[] = {{QKeySequence(Qt::CTRL | Qt::Key_Plus), zoomIn},
                                                           {QKeySequence(Qt::CTRL | Qt::Key_Equal), zoomIn},
                                                           {QKeySequence(Qt::CTRL | Qt::Key_Minus), zoomOut}};
    // Each shortcut clicks its button, so the keys and the buttons reach zoomBy the same way.
    for (const auto &[key, button] : keys)
        connect(new QShortcut(key, this), &QShortcut::activated, button, &QToolButton::click);
    // The fit buttons set the mode directly. zoomBy later reads this mode to work out the factor
    // it starts from.
    connect(fitWidth, &QToolButton::clicked, this,
            [this] { view_->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
    connect(fitPage, &QToolButton::clicked, this, [this] { view_->setZoomMode(QPdfView::ZoomMode::FitInView); });
    for (QWidget *w : std::initializer_list<QWidget *>{outline, previous, next, pageLabel, pageNumber_, pageCount_})
        row->addWidget(w);
    row->addStretch(1);
    for (QWidget *w : std::initializer_list<QWidget *>{zoomOut, zoomIn, fitWidth, fitPage})
        row->addWidget(w);
}

void PdfViewer::zoomBy(double factor)
{
    // A fitted page has a factor of its own: zooming starts from what is seen.
    double from = view_->zoomMode() == QPdfView::ZoomMode::Custom ? view_->zoomFactor() : 1.0;
    // Example: an A4 page is 595 points wide. At 96 dpi the scale is 1.333, so the page is 793.3
    // pixels wide at zoom 1. An 800 pixel viewport then gives a starting factor of about 1.008,
    // and one zoom in gives 1.26.
    if (view_->zoomMode() != QPdfView::ZoomMode::Custom && document_->pageCount() > 0) {
        const QSizeF page = document_->pagePointSize(currentPage());
        const QSize seen = view_->viewport()->size();
        // PDF sizes are in points of 1/72 inch, and this factor turns them into screen pixels at
        // zoom 1.
        const double dpi = view_->logicalDpiX() / 72.0;
        // A page with a zero size would divide by zero, so the factor then stays at 1.0.
        if (page.width() > 0 && page.height() > 0) {
            from = view_->zoomMode() == QPdfView::ZoomMode::FitToWidth
                       ? seen.width() / (page.width() * dpi)
                       : std::min(seen.width() / (page.width() * dpi), seen.height() / (page.height() * dpi));
        }
    }
    // The view stays in Custom mode afterwards, so later zooms multiply its own factor until a fit
    // button is pressed.
    view_->setZoomMode(QPdfView::ZoomMode::Custom);
    // Example: zooming in from 7.0 gives 8.75, which is clamped to 8.0. Repeated zooming out stops
    // at 0.1.
    view_->setZoomFactor(std::clamp(from * factor, smallestZoom, largestZoom));
}

int PdfViewer::currentPage() const
{
    return view_->pageNavigator()->currentPage();
}

void PdfViewer::goToPage(int page)
{
    // With no document loaded the page count is 0, so every jump is ignored.
    if (page < 0 || page >= document_->pageCount())
        return;
    // The jump goes to the origin of the page and keeps the navigator's current zoom.
    view_->pageNavigator()->jump(page, QPointF(), view_->pageNavigator()->currentZoom());
}

void PdfViewer::documentChanged()
{
    const int count = document_->pageCount();
    // With no pages the spin box still needs a valid range, so it stays at 1 to 1 while the label
    // reads "of 0".
    pageNumber_->setRange(1, std::max(1, count));
    pageCount_->setText(QStringLiteral("of %1").arg(count));
    if (document_->status() == QPdfDocument::Status::Error) {
        pages_->setCurrentWidget(problem_);
    } else {
        pages_->setCurrentWidget(view_);
    }
}

void PdfViewer::showPdf(const QString &fileName)
{
    // The old document is closed before the load. The status changes that loading emits reach
    // documentChanged.
    document_->close();
    const QPdfDocument::Error error = document_->load(fileName);
    // The title is set even when loading fails, so the window names the file it could not show.
    setWindowTitle(fileName);
    if (error != QPdfDocument::Error::None) {
        QString why;
        // Each load error gets its own sentence, and any error not listed gets the general one.
        switch (error) {
        case QPdfDocument::Error::FileNotFound:
            why = QStringLiteral("The file does not exist.");
            break;
        case QPdfDocument::Error::InvalidFileFormat:
        case QPdfDocument::Error::UnsupportedSecurityScheme:
            why = QStringLiteral("The file is not a PDF this viewer can read.");
            break;
        case QPdfDocument::Error::IncorrectPassword:
            why = QStringLiteral("The file is protected by a password.");
            break;
        default:
            why = QStringLiteral("The file could not be read.");
            break;
        }
        problem_->setText(QStringLiteral("Could not show ") + fileName + QStringLiteral("\n") + why);
        pages_->setCurrentWidget(problem_);
    } else {
        pages_->setCurrentWidget(view_);
        // A new document always opens at its first page.
        goToPage(0);
    }
    // show alone would not restore a minimised window, so a new PDF would stay out of sight.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
}

void PdfViewer::setGenerateEnabled(bool on)
{
    quickBar_->generateButton()->setEnabled(on);
}

void PdfViewer::setQuickBarEnabled(bool on)
{
    quickBarEnabled_ = on;
    quickBar_->setEnabled(on);
    // If the bar is enabled while the viewer is hidden, showEvent shows it at the next show.
    if (on && isVisible())
        quickBar_->show();
    else if (!on)
        quickBar_->hide();
}

std::optional<QRect> PdfViewer::keptPlace() const
{
    auto settings = platform::Settings::open();
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> value = platform::Settings::readInt(*settings, QString::fromLatin1(placeNames[i]));
        // Values no screen has are no place, and would overflow below.
        if (!value || std::abs(*value) > 1000000)
            return std::nullopt;
        values[i] = *value;
    }
    QRect place(values[0], values[1], values[2], values[3]);
    // A kept size smaller than the layout's minimum size hint is ignored, and placeWindows falls
    // back to its first-time placement.
    if (place.width() < minimumSizeHint().width() || place.height() < minimumSizeHint().height())
        return std::nullopt;
    // A screen that has gone since, or shrunk, must not leave the window
    // out of sight: it comes back whole on the screen it was on, or on this
    // one.
    const QScreen *screen = QGuiApplication::screenAt(place.center());
    if (!screen)
        screen = this->screen();
    if (!screen)
        return place;
    const QRect room = screen->availableGeometry();
    // Example: a place of 1600 by 1000 at (2000, 100), with only a 1920 by 1050 area left. The
    // size fits, the left edge is clamped to 1920 - 1600 = 320, and the top is clamped to 1050 -
    // 1000 = 50.
    place.setSize(place.size().boundedTo(room.size()));
    // QRect::right is left + width - 1, so right() + 1 is the first pixel past the area.
    place.moveLeft(std::clamp(place.left(), room.left(), room.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), room.top(), room.bottom() + 1 - place.height()));
    return place;
}

void PdfViewer::notePlace()
{
    // A place is noted only after placeWindows has run and only in the normal window state. Moves
    // during setup and a maximised or minimised geometry never replace it.
    if (placed_ && isVisible() && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        place_ = QRect(pos(), size());
}

void PdfViewer::writePlace() const
{
    // place_ is set only from the first show on, so a viewer that was never shown leaves the
    // earlier run's values in the settings.
    if (!place_.isValid())
        return;
    auto settings = platform::Settings::open();
    const int values[] = {place_.x(), place_.y(), place_.width(), place_.height()};
    for (int i = 0; i < 4; ++i)
        platform::Settings::write(*settings, QString::fromLatin1(placeNames[i]), values[i]);
}

void PdfViewer::placeWindows()
{
    // Placement happens once, at the first show. Later shows keep wherever the user left the
    // window.
    if (placed_)
        return;
    placed_ = true;
    const QScreen *screen = this->screen();
    // placed_ is already set, so without a screen no later show tries to place the window again.
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    if (const std::optional<QRect> kept = keptPlace()) {
        resize(kept->size());
        move(kept->topLeft());
    } else {
        // At first a page and its bookmarks fit side by side: most of the
        // screen, in its middle.
        resize(QSize(int(room.width() * firstWidthShare), int(room.height() * firstHeightShare))
                   .expandedTo(designedSize)
                   .boundedTo(room.size()));
        const QSize frame = frameGeometry().size();
        // Example: a 1344 by 918 frame in a 1920 by 1050 area at the origin lands at (288, 66).
        move(room.left() + (room.width() - frame.width()) / 2, room.top() + (room.height() - frame.height()) / 2);
    }
    // The place is recorded at once, so writePlace has a value even if the user never moves the
    // window.
    place_ = QRect(pos(), size());
    // The quick bar beside the viewer's top corner.
    const QRect frame = frameGeometry();
    QPoint at = frame.topRight() + QPoint(8, 0);
    // When the bar would run past the right edge of the area, it goes 8 pixels to the left of the
    // viewer instead.
    if (at.x() + quickBar_->width() > room.right())
        at.setX(frame.left() - quickBar_->width() - 8);
    // std::max keeps the upper bound from falling below the lower one when the area is smaller
    // than the bar, which std::clamp needs.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - quickBar_->width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - quickBar_->height())));
    quickBar_->move(at);
}

void PdfViewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The viewer is placed before the bar is shown, so the bar appears where placeWindows has just
    // put it.
    placeWindows();
    if (quickBarEnabled_)
        quickBar_->show();
}

void PdfViewer::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    notePlace();
}

void PdfViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    notePlace();
}

void PdfViewer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised viewer keeps its quick bar: it is the way back.
    if (!isMinimized())
        quickBar_->hide();
}

void PdfViewer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only a change into the maximised state counts, and only the first one, because
    // toldAboutMaximise_ is never reset.
    if (event->type() != QEvent::WindowStateChange || !isMaximized() || toldAboutMaximise_)
        return;
    toldAboutMaximise_ = true;
    // Told once the window has its new size, outside the state change.
    QTimer::singleShot(0, this, [this] {
        platform::MessageBox::tell(this, platform::Icon::Question,
                                   QStringLiteral("Your main workspace is now hidden\rUse the quick buttons to "
                                                  "navigate\rto the workspace and here"));
    });
}

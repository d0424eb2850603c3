// SPDX-License-Identifier: Apache-2.0
#include "model/publication.h"

#include "model/files.h"
#include "model/numbers.h"
#include "model/simtext.h"
#include "model/textstyle.h"

#include <algorithm>
#include <cmath>

namespace composer {

namespace {

// A new window's place, and a text's size, as the sim will say them. The
// window keeps its top-left corner, where the user put it.
Inches writtenShape(Inches at, bool picture)
{
    // Only texts are rounded to the written size here; a picture's size follows from its pixels
    // and scale. Recomputing y from the saved top keeps the top edge fixed while the height
    // changes.
    if (!picture) {
        const double top = at.y + at.height;
        at.width = writtenSize(at.width);
        at.height = writtenSize(at.height);
        at.y = top - at.height;
    }
    at.x = writtenPlace(at.x);
    at.y = writtenPlace(at.y);
    return at;
}

// These match the "8.5" and "10.5" texts that checkedFields falls back to.
constexpr double defaultPageWidth = 8.5;
constexpr double defaultPageHeight = 10.5;
// A picture's scale is kept to three decimals: what the sim says is then
// exactly what the window shows.
constexpr double scaleStep = 1000;

// This is returned by reference for numbers without any use, so usesOf never has to insert an
// entry into byNumber_.
const std::vector<SnippetUse *> noUses;

// Rounds to a thousandth but never below 0.001: 0.4996 gives 0.5, and 0.0002 gives 0.001.
double roundedScale(double scale)
{
    return std::max(1.0, std::round(scale * scaleStep)) / scaleStep;
}

// The page-size fields as a page takes them: a value that does not convert
// or is below 0.001 (a page of no size cannot be shown or placed on) gives
// way to the default.
std::pair<QString, QString> checkedFields(const QString &width, const QString &height)
{
    const std::optional<double> w = toNumber(width);
    const std::optional<double> h = toNumber(height);
    // A valid field is kept exactly as typed, blanks included, since only the check trims. "0" or
    // "abc" becomes the default.
    return {w && *w >= 0.001 ? width : QStringLiteral("8.5"), h && *h >= 0.001 ? height : QStringLiteral("10.5")};
}

}  // namespace

double Shape::degrees() const
{
    // An angle text that does not convert counts as no turn.
    return toNumber(angle).value_or(0);
}

double Page::widthInches() const
{
    // Read paper is two corners; the absolute difference lets them come in either order.
    if (paperRead_)
        return std::fabs((*paperRead_)[2] - (*paperRead_)[0]);
    return toNumber(widthText_).value_or(defaultPageWidth);
}

double Page::heightInches() const
{
    if (paperRead_)
        return std::fabs((*paperRead_)[3] - (*paperRead_)[1]);
    return toNumber(heightText_).value_or(defaultPageHeight);
}

PageScale Page::scale(QSize panel) const
{
    PageScale s{widthInches(), heightInches(), panel, 0, 0};
    if (paperRead_) {
        // The smaller coordinate of each corner pair is the paper's lower-left corner, where the
        // panel starts.
        s.originX = std::min((*paperRead_)[0], (*paperRead_)[2]);
        s.originY = std::min((*paperRead_)[1], (*paperRead_)[3]);
    }
    return s;
}

QString Page::caption(int position) const
{
    // Shows the size texts as typed, not their converted numbers.
    return QStringLiteral("Page: %1 (%2\" x %3\")").arg(position).arg(widthText_, heightText_);
}

Publication::Publication(QObject *parent) : QObject(parent) {}

Publication::~Publication() = default;

// Returns -1 for a page that is not in this publication; callers use that to reject foreign pages.
int Publication::indexOf(const Page *page) const
{
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page)
            return static_cast<int>(i);
    return -1;
}

void Publication::setCurrentPage(int index)
{
    // -1 is accepted and means no current page; the same index sends no signal.
    if (index < -1 || index >= pageCount() || index == currentPage_)
        return;
    currentPage_ = index;
    // The current snippet is one the user can see, or none.
    if (currentUse_ && (index < 0 || currentUse_->page_ != page(index)))
        setCurrentUse(nullptr);
    emit currentPageChanged(index);
}

void Publication::setPageFields(const QString &width, const QString &height)
{
    if (width == widthField_ && height == heightField_)
        return;
    widthField_ = width;
    heightField_ = height;
    emit fieldsChanged();
}

QByteArray Publication::stream(int number) const
{
    // Snippet numbers are 1-based positions in streams_, and an out-of-range number gives empty
    // bytes.
    if (number < 1 || number > streams_.size())
        return {};
    return streams_.at(number - 1);
}

void Publication::setStream(int number, const QByteArray &stream)
{
    if (number < 1 || number > streams_.size())
        return;
    // This must be read before the stream is replaced, because pictureOf looks at the stream
    // itself.
    const bool wasPicture = pictureOf(number).has_value();
    streams_[number - 1] = stream;
    // A box read back means inches for a text and pixels for a picture: a
    // stream that turns from one into the other needs a box of its own.
    const auto shape = shapes_.find(number);
    if (shape != shapes_.end() && shape->read && wasPicture != pictureOf(number).has_value())
        shape->resized = true;
    emit streamsChanged();
    emit snippetChanged(number);
}

void Publication::setExtras(const QList<QByteArray> &extras)
{
    extras_ = extras;
    emit extrasChanged();
}

void Publication::setChooserIndex(int index)
{
    if (index < 0 || index >= chooser_.size() || index == chooserIndex_)
        return;
    chooserIndex_ = index;
    emit chooserChanged();
}

void Publication::setModified(bool modified)
{
    if (modified == modified_)
        return;
    modified_ = modified;
    emit modifiedChanged(modified);
}

const std::vector<SnippetUse *> &Publication::usesOf(int number) const
{
    // Lookup without insertion, unlike operator[].
    const auto it = byNumber_.constFind(number);
    return it == byNumber_.cend() ? noUses : *it;
}

SnippetUse *Publication::useOn(const Page *page, int number) const
{
    // Returns the first use of that number on the page; placeShared and insertChosenSnippet never
    // add a second one.
    for (SnippetUse *use : usesOf(number))
        if (use->page_ == page)
            return use;
    return nullptr;
}

const Shape &Publication::shape(int number) const
{
    // A number without a stored shape reads as a default shape.
    static const Shape none;
    const auto it = shapes_.constFind(number);
    return it == shapes_.cend() ? none : *it;
}

std::optional<QSize> Publication::pictureOf(int number) const
{
    return jpegPixelSize(stream(number));
}

Inches Publication::inchesOf(int number) const
{
    const Shape &s = shape(number);
    Inches in = s.at;
    // Only a stream naming a JPEG file with a readable header counts as a picture. A
    // 720-pixel-wide picture at scale 0.5 is 720 * 0.5 / 72 = 5 inches wide.
    if (const std::optional<QSize> pixels = pictureOf(number)) {
        double width = pixels->width();
        double height = pixels->height();
        // The engine draws a picture by its box and its scale: one point
        // per pixel at scale 1.
        if (s.read && !s.resized) {
            width = s.read->box[2];
            height = s.read->box[3];
        }
        in.width = width * s.scaleX / 72;
        in.height = height * s.scaleY / 72;
    }
    return in;
}

QString Publication::captionOf(int number) const
{
    const Inches in = inchesOf(number);
    // For example, 1.00" 8.00" W: 2.00" H: 2.00".
    return fixed(in.x, 2) + QLatin1String("\" ") + fixed(in.y, 2) + QLatin1String("\" W: ") + fixed(in.width, 2) +
           QLatin1String("\" H: ") + fixed(in.height, 2) + QLatin1Char('"');
}

void Publication::appendPage(const std::optional<std::array<double, 4>> &paper)
{
    // The checked values are written back so the fields show the size the new page really got.
    const auto [width, height] = checkedFields(widthField_, heightField_);
    setPageFields(width, height);
    auto page = std::make_unique<Page>();
    page->widthText_ = width;
    page->heightText_ = height;
    page->paperRead_ = paper;
    pages_.push_back(std::move(page));
    const int index = pageCount() - 1;
    // pageAdded comes before setCurrentPage, so listeners know the page before it becomes current.
    emit pageAdded(index);
    setCurrentPage(index);
    switchOn();
}

void Publication::addPage()
{
    // Without read paper, the size comes from the page-size fields.
    appendPage(std::nullopt);
}

void Publication::resizeCurrentPage()
{
    // The fields are normalised even when there is no current page.
    const auto [width, height] = checkedFields(widthField_, heightField_);
    setPageFields(width, height);
    Page *page = currentPage();
    if (!page || (page->widthText_ == width && page->heightText_ == height))
        return;
    page->widthText_ = width;
    page->heightText_ = height;
    // Dropping the read paper makes the typed size the one width and height report.
    page->paperRead_.reset();
    emit pageChanged(currentPage_);
}

void Publication::setPageSize(Page *page, const QString &width, const QString &height,
                              const std::optional<std::array<double, 4>> &paper)
{
    // Unlike resizeCurrentPage, the texts are taken unchecked; a page from elsewhere is ignored.
    const int index = indexOf(page);
    if (index < 0)
        return;
    page->widthText_ = width;
    page->heightText_ = height;
    page->paperRead_ = paper;
    emit pageChanged(index);
}

void Publication::deleteCurrentPage()
{
    if (pages_.empty())
        return;
    // Removing the last page goes through deleteAllPages, which also clears the streams and the
    // modified flag.
    if (pages_.size() == 1) {
        deleteAllPages();
        return;
    }
    const int old = currentPage_ < 0 ? 0 : currentPage_;
    // The next page, wrapping to the first, becomes current before the old one goes. With current
    // page 0 of 3, page 1 becomes current, page 0 is taken, and the index drops back to 0. The
    // returned page is dropped here and destroyed.
    setCurrentPage((old + 1) % pageCount());
    takePage(old);
}

std::unique_ptr<Page> Publication::takePage(int index)
{
    if (index < 0 || index >= pageCount())
        return nullptr;
    emit pageAboutToBeRemoved(index);
    Page *page = pages_[static_cast<std::size_t>(index)].get();
    // Uses are unregistered while the page is still in the list, so listeners can still find it.
    for (const auto &use : page->uses_)
        unregisterUse(use.get());
    std::unique_ptr<Page> taken = std::move(pages_[static_cast<std::size_t>(index)]);
    pages_.erase(pages_.begin() + index);
    // With 3 pages, taking page 1 while page 2 is current moves the current index to 1. Taking the
    // current last page moves back one; taking a current middle page keeps the index, which then
    // names the following page.
    if (currentPage_ > index || currentPage_ >= pageCount())
        --currentPage_;
    emit pageRemoved(index);
    // Later pages moved up one position, which their captions show.
    for (int i = index; i < pageCount(); ++i)
        emit pageChanged(i);
    emit currentPageChanged(currentPage_);
    // Without pages the publication's controls go off; what the streams and
    // extras hold stays for whatever puts the page back.
    if (pages_.empty() && controlsOn_) {
        controlsOn_ = false;
        emit controlsSwitched(false);
    }
    return taken;
}

void Publication::insertPage(int index, std::unique_ptr<Page> page)
{
    // The current index follows its page when the insertion is at or before it.
    index = std::clamp(index, 0, pageCount());
    Page *inserted = page.get();
    pages_.insert(pages_.begin() + index, std::move(page));
    if (currentPage_ >= index)
        ++currentPage_;
    // Uses are put back into the index directly, without useAdded.
    for (const auto &use : inserted->uses_)
        byNumber_[use->number_].push_back(use.get());
    emit pageAdded(index);
    for (int i = index + 1; i < pageCount(); ++i)
        emit pageChanged(i);
    switchOn();
}

void Publication::deleteAllPages()
{
    // Takes the whole state and lets it go, destroying pages and uses.
    takeState();
    setModified(false);
}

PublicationState Publication::takeState()
{
    // One announcement for the lot: the windows let go of every page at once
    // instead of page by page, which grows with the square of the pages.
    emit allPagesAboutToBeDeleted();
    PublicationState state;
    // Moved-from containers are cleared explicitly below, so the publication is empty afterwards.
    // switchOff then leaves the chooser with only "New".
    state.pages = std::move(pages_);
    state.currentPage = currentPage_;
    state.streams = std::move(streams_);
    state.shapes = std::move(shapes_);
    state.extras = std::move(extras_);
    state.chooser = std::move(chooser_);
    state.chooserIndex = chooserIndex_;
    state.currentNumber = currentNumber_;
    state.currentUse = currentUse_;
    state.controlsOn = controlsOn_;
    pages_.clear();
    byNumber_.clear();
    currentPage_ = -1;
    currentUse_ = nullptr;
    currentNumber_ = 1;
    emit currentUseChanged(nullptr);
    emit allPagesDeleted();
    switchOff();
    return state;
}

void Publication::restoreState(PublicationState &&state)
{
    emit allPagesAboutToBeDeleted();
    pages_ = std::move(state.pages);
    currentPage_ = state.currentPage;
    streams_ = std::move(state.streams);
    shapes_ = std::move(state.shapes);
    extras_ = std::move(state.extras);
    chooser_ = std::move(state.chooser);
    chooserIndex_ = state.chooserIndex;
    currentNumber_ = state.currentNumber;
    currentUse_ = state.currentUse;
    controlsOn_ = state.controlsOn;
    // The index by number is not part of the saved state and is rebuilt from the pages' uses.
    byNumber_.clear();
    for (const auto &page : pages_)
        for (const auto &use : page->uses_)
            byNumber_[use->number_].push_back(use.get());
    // Signals go out only after every field is restored, so listeners see a consistent
    // publication.
    emit publicationReset();
    emit streamsChanged();
    emit extrasChanged();
    emit chooserChanged();
    emit controlsSwitched(controlsOn_);
    emit currentUseChanged(currentUse_);
}

void Publication::switchOn()
{
    if (controlsOn_)
        return;
    controlsOn_ = true;
    emit controlsSwitched(true);
}

// Unlike switchOn, this clears and signals even when the controls are already off.
void Publication::switchOff()
{
    streams_.clear();
    extras_.clear();
    shapes_.clear();
    resetChooser(true);
    setCurrentUse(nullptr);
    controlsOn_ = false;
    emit streamsChanged();
    emit extrasChanged();
    emit controlsSwitched(false);
}

void Publication::resetChooser(bool withNew)
{
    chooser_.clear();
    // When present, "New" is always the chooser's last entry.
    if (withNew)
        chooser_.append(QStringLiteral("New"));
    chooserIndex_ = 0;
    emit chooserChanged();
}

int Publication::appendNumber(const QByteArray &stream)
{
    streams_.append(stream);
    const int number = static_cast<int>(streams_.size());
    // Numbers stay before "New": with chooser 1, 2, New, appending the third stream gives 1, 2, 3,
    // New and returns 3.
    if (!chooser_.isEmpty() && chooser_.constLast() == QLatin1String("New"))
        chooser_.insert(chooser_.size() - 1, QString::number(number));
    else
        chooser_.append(QString::number(number));
    emit streamsChanged();
    emit chooserChanged();
    return number;
}

// Only the last number can go, so every other snippet keeps its number.
void Publication::removeLastNumber()
{
    if (streams_.isEmpty())
        return;
    const int number = static_cast<int>(streams_.size());
    streams_.removeLast();
    shapes_.remove(number);
    chooser_.removeOne(QString::number(number));
    chooserIndex_ = std::clamp(chooserIndex_, 0, static_cast<int>(chooser_.size()) - 1);
    // With three streams and 3 current, removing 3 makes 2 current; the current number never drops
    // below 1.
    if (currentNumber_ > number - 1)
        currentNumber_ = std::max(1, number - 1);
    emit streamsChanged();
    emit chooserChanged();
}

void Publication::registerUse(SnippetUse *use)
{
    byNumber_[use->number_].push_back(use);
    emit useAdded(use);
}

void Publication::unregisterUse(SnippetUse *use)
{
    emit useAboutToBeRemoved(use);
    if (currentUse_ == use)
        setCurrentUse(nullptr);
    // operator[] would create an entry; an emptied list is removed again so usesOf reports none. A
    // later insert then treats the number as fresh.
    auto &twins = byNumber_[use->number_];
    twins.erase(std::remove(twins.begin(), twins.end(), use), twins.end());
    if (twins.empty())
        byNumber_.remove(use->number_);
}

SnippetUse *Publication::createUse(int number, Page *page)
{
    // The page owns its uses; a new one goes last in the page's list.
    page->uses_.push_back(std::unique_ptr<SnippetUse>(new SnippetUse(number, page)));
    SnippetUse *use = page->uses_.back().get();
    registerUse(use);
    return use;
}

void Publication::closeUse(SnippetUse *use)
{
    // The taken use is not kept, so it is destroyed here.
    takeUse(use);
}

int Publication::indexOfUse(const SnippetUse *use) const
{
    if (!use)
        return -1;
    // Position in its own page's list, or -1 for null or an unknown use.
    const auto &uses = use->page_->uses_;
    for (std::size_t i = 0; i < uses.size(); ++i)
        if (uses[i].get() == use)
            return static_cast<int>(i);
    return -1;
}

std::unique_ptr<SnippetUse> Publication::takeUse(SnippetUse *use)
{
    const int index = indexOfUse(use);
    if (index < 0)
        return nullptr;
    unregisterUse(use);
    auto &uses = use->page_->uses_;
    std::unique_ptr<SnippetUse> taken = std::move(uses[static_cast<std::size_t>(index)]);
    uses.erase(uses.begin() + index);
    return taken;
}

void Publication::insertUse(Page *page, int index, std::unique_ptr<SnippetUse> use)
{
    if (!page || !use)
        return;
    SnippetUse *inserted = use.get();
    // The use is attached to the page it is inserted on, which may differ from the page it came
    // from.
    inserted->page_ = page;
    auto &uses = page->uses_;
    index = std::clamp(index, 0, static_cast<int>(uses.size()));
    uses.insert(uses.begin() + index, std::move(use));
    registerUse(inserted);
}

// A copy, or nothing, so that restoreShape can later put back exactly this state, including
// absence.
std::optional<Shape> Publication::shapeIfAny(int number) const
{
    const auto it = shapes_.constFind(number);
    if (it == shapes_.cend())
        return std::nullopt;
    return *it;
}

void Publication::restoreShape(int number, const std::optional<Shape> &shape)
{
    if (shape)
        shapes_.insert(number, *shape);
    else
        shapes_.remove(number);
    emit snippetChanged(number);
}

void Publication::setCurrentUse(SnippetUse *use)
{
    if (use == currentUse_)
        return;
    currentUse_ = use;
    emit currentUseChanged(use);
}

void Publication::makeCurrent(SnippetUse *use)
{
    setCurrentUse(use);
}

Inches Publication::freePlace(const Page *page, Inches at) const
{
    // A step down and to the right while a window of the page has its
    // top-left corner there already: there as the sim writes places, to a
    // hundredth of an inch.
    constexpr double step = 0.25;
    constexpr int tries = 100;
    constexpr double same = 0.006;
    auto taken = [&](const Inches &place) {
        for (const auto &use : page->uses_) {
            const Inches other = inchesOf(use->number_);
            if (std::fabs(other.x - place.x) < same &&
                std::fabs(other.y + other.height - place.y - place.height) < same)
                return true;
        }
        return false;
    };
    for (int i = 0; i < tries && taken(at); ++i) {
        at.x += step;
        at.y -= step;
    }
    return at;
}

SnippetUse *Publication::insertChosenSnippet(const Inches &start)
{
    Page *page = currentPage();
    if (!page)
        return nullptr;
    // A new window starts from the current window when there is one, otherwise from start.
    const Inches from = currentUse_ ? inchesOf(currentUse_) : start;
    const int position = chooserIndex_;
    // Chooser position p picks number p + 1; a position past the streams is the "New" entry.
    currentNumber_ = position + 1;
    if (position >= streams_.size()) {
        // Text made here wraps in its box from the start.
        currentNumber_ = appendNumber(newTextStream());
        // The fresh number sits just before "New": with 1, 2, New and index 2, number 3 is added
        // and index 2 now shows 3.
        chooserIndex_ = chooser_.size() - 2;
        emit chooserChanged();
    }
    // A number already on this page is only brought forward, not added twice.
    if (SnippetUse *here = useOn(page, currentNumber_)) {
        makeCurrent(here);
        emit useRaised(here);
        return here;
    }
    // A number shown nowhere yet starts afresh where the current window is;
    // one shown elsewhere keeps the place, size and angle it has there.
    if (usesOf(currentNumber_).empty()) {
        Shape fresh;
        fresh.at = writtenShape(freePlace(page, from), false);
        fresh.angle = fixed(0, 2);
        shapes_.insert(currentNumber_, fresh);
    }
    SnippetUse *use = createUse(currentNumber_, page);
    makeCurrent(use);
    emit useRaised(use);
    return use;
}

SnippetUse *Publication::dropFile(const QByteArray &fileName, const Inches &window)
{
    Page *page = currentPage();
    if (!page)
        return nullptr;
    const int number = appendNumber(fileName);
    chooserIndex_ = chooser_.size() - 1;
    emit chooserChanged();
    currentNumber_ = number;
    Shape fresh;
    fresh.at = window;
    if (const std::optional<QSize> pixels = pictureOf(number)) {
        // A picture prints a point per pixel. One larger than the page is
        // scaled down to fit it, and then lies on the page.
        const PageScale paper = page->scale(QSize());
        double width = pixels->width() / 72.0;
        double height = pixels->height() / 72.0;
        // Sizes are in inches at a point per pixel. A 1224 by 792 pixel picture is 17 by 11
        // inches; on an 8.5 by 10.5 page the fit is 0.5, giving 8.5 by 5.5.
        const double fit = std::min({1.0, paper.widthInches / width, paper.heightInches / height});
        const double top = window.y + window.height;
        fresh.at.y = top - height;
        if (fit < 1) {
            // Flooring to a thousandth keeps the scaled picture no larger than the page.
            fresh.scaleX = fresh.scaleY = std::max(1.0, std::floor(fit * scaleStep)) / scaleStep;
            width *= fresh.scaleX;
            height *= fresh.scaleY;
            // After scaling the picture fits, so each clamp keeps it inside the paper; a page-wide
            // picture lands at the paper's left edge.
            fresh.at.x = std::clamp(window.x, paper.originX, paper.originX + paper.widthInches - width);
            fresh.at.y = std::clamp(top - height, paper.originY, paper.originY + paper.heightInches - height);
        }
        fresh.at.width = width;
        fresh.at.height = height;
    }
    fresh.at = writtenShape(fresh.at, pictureOf(number).has_value());
    shapes_.insert(number, fresh);
    SnippetUse *use = createUse(number, page);
    makeCurrent(use);
    emit useRaised(use);
    return use;
}

Shape Publication::placedShape(int number, const Inches &inches) const
{
    Shape s = shape(number);
    // Non-finite inches leave the shape untouched.
    if (!isFinite(inches))
        return s;
    const Inches now = inchesOf(number);
    // Values are compared exactly with what inchesOf reports now; any difference counts as a move.
    if (inches.x != now.x || inches.y != now.y) {
        s.at.x = writtenPlace(inches.x);
        s.at.y = writtenPlace(inches.y);
        s.moved = true;
    }
    if (inches.width == now.width && inches.height == now.height)
        return s;
    if (const std::optional<QSize> pixels = pictureOf(number)) {
        // A picture keeps its aspect: the side that changed sets the scale.
        const double scale = inches.width != now.width ? inches.width * 72 / pixels->width()
                                                       : inches.height * 72 / pixels->height();
        s.scaleX = s.scaleY = roundedScale(scale);
        s.at.width = pixels->width() * s.scaleX / 72;
        s.at.height = pixels->height() * s.scaleY / 72;
    } else {
        s.at.width = writtenSize(inches.width);
        s.at.height = writtenSize(inches.height);
    }
    s.resized = true;
    return s;
}

Shape Publication::movedShape(int number, double x, double y) const
{
    // Passing the current size makes placedShape take only its move path.
    const Inches now = inchesOf(number);
    return placedShape(number, Inches{x, y, now.width, now.height});
}

Shape Publication::resizedShape(int number, const Inches &inches) const
{
    Shape s = placedShape(number, inches);
    if (!pictureOf(number) || !isFinite(inches))
        return s;
    // A picture that kept its aspect keeps the edges that were not dragged
    // where they were: the bottom edge unless it moved, the left edge
    // unless it moved.
    const Inches now = inchesOf(number);
    const Inches placed{s.at.x, s.at.y, s.at.width, s.at.height};
    // A changed y means the bottom was dragged, so the top edge stays. A changed x means the left
    // was dragged, so the right edge stays: a right edge at 7 with a placed width of 6 gives x 1.
    if (inches.y != now.y)
        s.at.y = writtenPlace(inches.y + inches.height - placed.height);
    if (inches.x != now.x)
        s.at.x = writtenPlace(inches.x + inches.width - placed.width);
    return s;
}

Shape Publication::turnedShape(int number, const QString &angle) const
{
    Shape s = shape(number);
    const std::optional<double> degrees = toNumber(angle);
    const double before = s.degrees();
    // Text that does not convert is written as "0.0"; rotated needs at least a thousandth of a
    // degree.
    s.angle = degrees ? angle : QStringLiteral("0.0");
    s.rotated = degrees && std::fabs(*degrees) >= 0.001;
    // turned is set only on a change of value and is never cleared here, since the shape is
    // copied.
    if (degrees.value_or(0) != before)
        s.turned = true;
    return s;
}

Shape Publication::relocShape(int number, const QString &reloc) const
{
    Shape s = shape(number);
    s.reloc = reloc;
    return s;
}

void Publication::setShape(int number, const Shape &shape)
{
    // Numbers without a stream are refused, and an unchanged shape sends no signal.
    if (number < 1 || number > streams_.size())
        return;
    auto it = shapes_.find(number);
    if (it != shapes_.end() && *it == shape)
        return;
    shapes_.insert(number, shape);
    emit snippetChanged(number);
}

void Publication::raiseUse(SnippetUse *use)
{
    if (use)
        emit useRaised(use);
}

SnippetUse *Publication::placeCopy(Page *page, const QByteArray &stream, const Shape &shape)
{
    if (!page || indexOf(page) < 0)
        return nullptr;
    // The copy gets its own number and its own copy of the shape, so later edits do not reach the
    // source.
    const int number = appendNumber(stream);
    chooserIndex_ = chooser_.size() - 1;
    emit chooserChanged();
    currentNumber_ = number;
    shapes_.insert(number, shape);
    SnippetUse *use = createUse(number, page);
    makeCurrent(use);
    emit useRaised(use);
    return use;
}

SnippetUse *Publication::placeShared(Page *page, int number)
{
    // Shapes are stored by number, so this use shares place, size and angle with every other use
    // of the number.
    if (!page || indexOf(page) < 0 || number < 1 || number > streams_.size() || useOn(page, number))
        return nullptr;
    currentNumber_ = number;
    SnippetUse *use = createUse(number, page);
    makeCurrent(use);
    emit useRaised(use);
    return use;
}

std::vector<SnippetUse *> Publication::printOrder(const Page *page) const
{
    std::vector<SnippetUse *> order;
    if (!page)
        return order;
    order.reserve(page->uses_.size());
    std::vector<SnippetUse *> texts;
    // Pictures come before every text, and each group keeps the page's own order.
    for (const auto &use : page->uses_)
        (pictureOf(use->number_) ? order : texts).push_back(use.get());
    order.insert(order.end(), texts.begin(), texts.end());
    return order;
}

void Publication::reorderUse(SnippetUse *use, int index)
{
    const int from = indexOfUse(use);
    if (from < 0)
        return;
    auto &uses = use->page_->uses_;
    // The target is clamped to the last position, so moving from 0 to 5 in a list of three ends at
    // 2.
    index = std::clamp(index, 0, static_cast<int>(uses.size()) - 1);
    if (index == from)
        return;
    std::unique_ptr<SnippetUse> moving = std::move(uses[static_cast<std::size_t>(from)]);
    uses.erase(uses.begin() + from);
    uses.insert(uses.begin() + index, std::move(moving));
    emit usesReordered(use->page_);
}

}  // namespace composer

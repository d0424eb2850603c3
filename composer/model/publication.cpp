#include "model/publication.h"

#include "model/files.h"
#include "model/numbers.h"
#include "model/simtext.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace composer {

namespace {

constexpr double defaultPageWidth = 8.5;
constexpr double defaultPageHeight = 10.5;

const std::vector<SnippetUse *> noUses;

bool finite(const Inches &in)
{
    return std::isfinite(in.x) && std::isfinite(in.y) && std::isfinite(in.width) && std::isfinite(in.height);
}

double pi()
{
    return 4 * std::atan(1.0);
}

}  // namespace

double SnippetUse::degrees() const
{
    return toNumber(angle_).value_or(0);
}

PageScale Page::scale() const
{
    return PageScale{toNumber(widthText_).value_or(defaultPageWidth), toNumber(heightText_).value_or(defaultPageHeight),
                     panel_};
}

QString Page::caption(int position) const
{
    return QStringLiteral("Page: %1 (%2\" x %3\")").arg(position).arg(widthText_, heightText_);
}

Publication::Publication(QObject *parent) : QObject(parent) {}

Publication::~Publication() = default;

int Publication::indexOf(const Page *page) const
{
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page)
            return static_cast<int>(i);
    return -1;
}

void Publication::setCurrentPage(int index)
{
    if (index < -1 || index >= pageCount() || index == currentPage_)
        return;
    currentPage_ = index;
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
    if (number < 1 || number > streams_.size())
        return {};
    return streams_.at(number - 1);
}

void Publication::setStream(int number, const QByteArray &stream)
{
    if (number < 1 || number > streams_.size())
        return;
    streams_[number - 1] = stream;
    emit streamsChanged();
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
    const auto it = byNumber_.constFind(number);
    return it == byNumber_.cend() ? noUses : *it;
}

SnippetUse *Publication::useOn(const Page *page, int number) const
{
    for (SnippetUse *use : usesOf(number))
        if (use->page_ == page)
            return use;
    return nullptr;
}

void Publication::addPage()
{
    auto page = std::make_unique<Page>();
    page->widthText_ = widthField_;
    page->heightText_ = heightField_;
    pages_.push_back(std::move(page));
    const int index = pageCount() - 1;
    emit pageAdded(index);
    setCurrentPage(index);
    layoutCurrentPage();
    switchOn();
    setModified(true);
}

void Publication::layoutCurrentPage()
{
    std::optional<double> width = toNumber(widthField_);
    std::optional<double> height = toNumber(heightField_);
    QString widthText = widthField_;
    QString heightText = heightField_;
    if (!width) {
        widthText = QStringLiteral("8.5");
        width = defaultPageWidth;
    }
    if (!height || *height < 0.001) {
        heightText = QStringLiteral("10.5");
        height = defaultPageHeight;
    }
    setPageFields(widthText, heightText);
    Page *page = currentPage();
    if (!page)
        return;
    page->widthText_ = widthText;
    page->heightText_ = heightText;
    page->panel_ = panelSize(*width, *height, tabArea_);
    emit pageChanged(currentPage_);
    // Updating can only change the windows' captions and the geometry of
    // their twins, never this page's list.
    for (const auto &use : page->uses_)
        updateUse(use.get());
}

void Publication::destroyUses(Page *page)
{
    while (!page->uses_.empty())
        closeUse(page->uses_.back().get());
}

void Publication::deleteCurrentPage()
{
    if (pages_.empty())
        return;
    const int old = currentPage_ < 0 ? 0 : currentPage_;
    const int next = (old + 1) % pageCount();
    setCurrentPage(next);
    emit pageAboutToBeRemoved(old);
    destroyUses(pages_[static_cast<std::size_t>(old)].get());
    pages_.erase(pages_.begin() + old);
    if (pages_.empty())
        currentPage_ = -1;
    else if (currentPage_ > old)
        --currentPage_;
    emit pageRemoved(old);
    for (int i = 0; i < pageCount(); ++i)
        emit pageChanged(i);
    setModified(true);
    if (pages_.empty())
        switchOff();
}

void Publication::deleteAllPages()
{
    while (!pages_.empty()) {
        const int last = pageCount() - 1;
        emit pageAboutToBeRemoved(last);
        destroyUses(pages_.back().get());
        pages_.pop_back();
        if (currentPage_ >= last)
            currentPage_ = last - 1;
        emit pageRemoved(last);
    }
    currentPage_ = -1;
    setModified(false);
    emit allPagesDeleted();
    switchOff();
}

void Publication::switchOn()
{
    if (controlsOn_)
        return;
    controlsOn_ = true;
    emit controlsSwitched(true);
}

void Publication::switchOff()
{
    streams_.clear();
    extras_.clear();
    resetChooser(true);
    setCurrentUse(nullptr);
    setModified(false);
    controlsOn_ = false;
    emit streamsChanged();
    emit extrasChanged();
    emit controlsSwitched(false);
}

void Publication::resetChooser(bool withNew)
{
    chooser_.clear();
    if (withNew)
        chooser_.append(QStringLiteral("New"));
    chooserIndex_ = 0;
    emit chooserChanged();
}

void Publication::appendStream(const QByteArray &stream)
{
    streams_.append(stream);
    emit streamsChanged();
}

SnippetUse *Publication::createUse(int number, Page *page, const QRect &geometry)
{
    page->uses_.push_back(std::unique_ptr<SnippetUse>(new SnippetUse(number, page, geometry)));
    SnippetUse *use = page->uses_.back().get();
    byNumber_[number].push_back(use);
    emit useAdded(use);
    return use;
}

void Publication::closeUse(SnippetUse *use)
{
    if (!use)
        return;
    Page *page = use->page_;
    emit useAboutToBeRemoved(use);
    if (currentUse_ == use)
        setCurrentUse(nullptr);
    auto &twins = byNumber_[use->number_];
    twins.erase(std::remove(twins.begin(), twins.end(), use), twins.end());
    if (twins.empty())
        byNumber_.remove(use->number_);
    auto &uses = page->uses_;
    uses.erase(std::remove_if(uses.begin(), uses.end(), [use](const auto &u) { return u.get() == use; }), uses.end());
}

void Publication::setCurrentUse(SnippetUse *use)
{
    if (use == currentUse_)
        return;
    currentUse_ = use;
    emit currentUseChanged(use);
}

SnippetUse *Publication::insertChosenSnippet()
{
    Page *page = currentPage();
    if (!page)
        return nullptr;
    QRect geometry = currentUse_ ? currentUse_->geometry_ : QRect(55, 55, 300, 300);
    double degrees = 0;
    bool rotated = false;
    const int position = chooserIndex_;
    currentNumber_ = position + 1;
    if (position >= streams_.size()) {
        streams_.append(QByteArray());
        chooser_.insert(chooser_.size() - 1, QString::number(currentNumber_));
        chooserIndex_ = chooser_.size() - 2;
        emit streamsChanged();
        emit chooserChanged();
    }
    SnippetUse *here = nullptr;
    for (SnippetUse *twin : usesOf(currentNumber_)) {
        geometry = twin->geometry_;
        degrees = twin->degrees();
        rotated = twin->rotated_;
        if (twin->page_ == page && !here)
            here = twin;
    }
    setModified(true);
    if (here) {
        emit useRaised(here);
        return here;
    }
    SnippetUse *use = createUse(currentNumber_, page, geometry);
    use->angle_ = fixed(degrees, 2);
    use->rotated_ = rotated || std::fabs(degrees) > 0.001;
    updateUse(use);
    emit useRaised(use);
    return use;
}

SnippetUse *Publication::dropFile(const QByteArray &fileName, QPoint at)
{
    Page *page = currentPage();
    if (!page)
        return nullptr;
    const int number = static_cast<int>(streams_.size()) + 1;
    if (!chooser_.isEmpty())
        chooser_.removeLast();
    chooser_.append(QString::number(number));
    chooser_.append(QStringLiteral("New"));
    chooserIndex_ = chooser_.size() - 1;
    emit chooserChanged();
    appendStream(fileName);
    currentNumber_ = number;
    SnippetUse *use = createUse(number, page, QRect(at, droppedSnippetSize));
    updateUse(use);
    emit useRaised(use);
    setModified(true);
    return use;
}

QString Publication::captionOf(const SnippetUse *use) const
{
    const Inches in = inchesOf(use);
    return fixed(in.x, 2) + QLatin1String("\" ") + fixed(in.y, 2) + QLatin1String("\" W: ") + fixed(in.width, 2) +
           QLatin1String("\" H: ") + fixed(in.height, 2) + QLatin1Char('"');
}

void Publication::updateUse(SnippetUse *use)
{
    if (!use)
        return;
    setCurrentUse(use);
    const QString caption = captionOf(use);
    if (caption != use->caption_) {
        use->caption_ = caption;
        setModified(true);
    }
    for (SnippetUse *twin : usesOf(use->number_)) {
        if (twin == use)
            continue;
        if (twin->geometry_ == use->geometry_ && twin->angle_ == use->angle_ && twin->rotated_ == use->rotated_)
            continue;
        twin->geometry_ = use->geometry_;
        twin->angle_ = use->angle_;
        twin->rotated_ = use->rotated_;
        emit useChanged(twin);
    }
    // A picture is previewed as a thumbnail: its window shrinks to a square
    // that keeps its bottom edge where it was.
    const QByteArray stream = this->stream(use->number_);
    if (hasJpegExtension(stream) && use->geometry_.size() != QSize(pictureWindowSide, pictureWindowSide) &&
        jpegPixelSize(stream)) {
        const int bottom = use->geometry_.top() + use->geometry_.height();
        use->geometry_ = QRect(use->geometry_.left(), bottom - pictureWindowSide, pictureWindowSide, pictureWindowSide);
    }
    emit useChanged(use);
    emit useUpdated(use);
}

void Publication::setGeometry(SnippetUse *use, const QRect &geometry)
{
    if (!use || use->geometry_ == geometry)
        return;
    use->geometry_ = geometry;
    emit useChanged(use);
}

Inches Publication::inchesOf(const SnippetUse *use) const
{
    return composer::inchesOf(use->geometry_, use->page_->scale());
}

void Publication::placeInches(SnippetUse *use, const Inches &inches)
{
    if (!use)
        return;
    if (finite(inches))
        use->geometry_ = pixelsOf(inches, use->page_->scale());
    updateUse(use);
}

void Publication::setAngle(SnippetUse *use, const QString &angle)
{
    if (!use)
        return;
    const std::optional<double> degrees = toNumber(angle);
    use->angle_ = degrees ? angle : QStringLiteral("0.0");
    use->rotated_ = degrees && std::fabs(*degrees) >= 0.001;
    emit useChanged(use);
}

void Publication::setReloc(SnippetUse *use, const QString &reloc)
{
    if (!use || use->reloc_ == reloc)
        return;
    use->reloc_ = reloc;
    emit useChanged(use);
}

void Publication::raiseUse(SnippetUse *use)
{
    if (use)
        emit useRaised(use);
}

void Publication::pushPageFacts(const Page &page, PictureSizes &pictures,
                                const std::function<void(const QByteArray &)> &sink) const
{
    const double radiansPerDegree = std::atan(1.0) / 45;
    const PageScale scale = page.scale();
    QByteArray fact = pageFactStart(scale.widthInches, scale.heightInches);
    const auto &uses = page.uses_;
    for (std::size_t i = 0; i < uses.size(); ++i) {
        const SnippetUse &use = *uses[i];
        fact += QByteArray::number(use.number_);
        if (i + 1 < uses.size())
            fact += ',';
        // A snippet whose fact cannot be built (a panel of no size gives
        // no inches) is left out; the rest of the publication still goes.
        const Inches at = composer::inchesOf(use.geometry_, scale);
        if (!finite(at))
            continue;
        const QByteArray stream = this->stream(use.number_);
        const QByteArray escaped = escapeForSim(stream);
        const int reloc = toInteger(use.reloc_).value_or(0);
        auto picture = pictures.constFind(stream);
        if (picture == pictures.cend())
            picture = pictures.insert(stream, jpegPixelSize(stream));
        if (*picture)
            sink(pictureSnippetFact(use.number_, reloc, **picture, at, escaped));
        else
            sink(textSnippetFact(use.number_, reloc, at, use.degrees() * radiansPerDegree, escaped));
    }
    fact += "])";
    sink(fact);
}

void Publication::pushExtras(const std::function<void(const QByteArray &)> &sink) const
{
    for (const QByteArray &extra : extras_)
        if (!extra.trimmed().isEmpty())
            sink(extra);
}

void Publication::push(const std::function<void(const QByteArray &)> &sink) const
{
    // One header read per picture file and push, however often it is placed.
    PictureSizes pictures;
    for (const auto &page : pages_)
        pushPageFacts(*page, pictures, sink);
    pushExtras(sink);
}

void Publication::pushPage(int index, const std::function<void(const QByteArray &)> &sink) const
{
    if (index < 0 || index >= pageCount())
        return;
    PictureSizes pictures;
    pushPageFacts(*pages_[static_cast<std::size_t>(index)], pictures, sink);
    pushExtras(sink);
}

void Publication::beginReadBack()
{
    readingBack_ = true;
    emit readBackBegan();
    streams_.clear();
    resetChooser(false);
    emit streamsChanged();
}

void Publication::readBackPage(double x1, double y1, double x2, double y2)
{
    setPageFields(fixed(std::fabs(x2 - x1), 2), fixed(std::fabs(y2 - y1), 2));
    addPage();
}

void Publication::readBackSnippet(int number, int reloc, double x1, double y1, double x2, double y2, double a,
                                  double e, double f, const QByteArray &stream)
{
    Page *page = currentPage();
    if (number <= 0 || !page)
        return;
    if (number > largestSnippetNumber) {
        emit notice(QStringLiteral("Snippet %1 is not shown: snippet numbers above %2 cannot be edited here.")
                        .arg(number)
                        .arg(largestSnippetNumber));
        return;
    }
    // The chooser and the stream list are announced once, when the read-back
    // ends, so a sim of thousands of snippets is not redrawn for each.
    while (streams_.size() < number) {
        streams_.append(QByteArray());
        chooser_.append(QString::number(streams_.size()));
    }
    currentNumber_ = number;
    SnippetUse *use = createUse(number, page, QRect(QPoint(0, 0), droppedSnippetSize));
    const double degrees = std::atan2(std::sqrt(1 - a * a), a) * 180 / pi();
    use->angle_ = fixed(degrees, 1);
    use->reloc_ = QString::number(reloc);
    use->rotated_ = std::fabs(degrees) > 0.001;
    streams_[number - 1] = unescapeFromEngine(stream);
    emit useRaised(use);
    setModified(true);
    placeInches(use, Inches{e, f, std::fabs(x2 - x1), std::fabs(y2 - y1)});
}

void Publication::beginReadBackExtras()
{
    extras_.clear();
    emit extrasChanged();
}

void Publication::readBackExtra(const QByteArray &text)
{
    extras_.append(text);
}

void Publication::endReadBack()
{
    chooser_.append(QStringLiteral("New"));
    chooserIndex_ = chooser_.size() - 1;
    emit streamsChanged();
    emit extrasChanged();
    emit chooserChanged();
    if (!pages_.empty()) {
        switchOn();
        setModified(false);
    } else if (controlsOn_) {
        controlsOn_ = false;
        emit controlsSwitched(false);
    }
    readingBack_ = false;
    emit readBackEnded();
}

}  // namespace composer

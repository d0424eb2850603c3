// SPDX-License-Identifier: Apache-2.0
// The publication as sim facts: what it hands the engine (push and pushPage,
// made from a snapshot of it), and how it is rebuilt from what
// the engine hands back when a sim is read (the read-back). What the user
// did not change goes back exactly as it was read.
#include "model/publication.h"
#include "model/publicationsnapshot.h"

#include "model/files.h"
#include "model/numbers.h"
#include "model/simtext.h"

#include <cmath>

namespace composer {

namespace {

double pi()
{
    return 4 * std::atan(1.0);
}

}  // namespace

QByteArray PublicationSnapshot::stream(int number) const
{
    return number >= 1 && number <= streams.size() ? streams[number - 1] : QByteArray();
}

const Shape &PublicationSnapshot::shape(int number) const
{
    static const Shape none;
    const auto it = shapes.constFind(number);
    return it == shapes.cend() ? none : *it;
}

QByteArray PublicationSnapshot::snippetFact(int number, std::optional<QSize> picture) const
{
    const Shape &s = shape(number);
    const double radiansPerDegree = std::atan(1.0) / 45;
    const std::optional<SnippetFact> &read = s.read;
    QByteArray box;
    QByteArray linear;
    if (picture) {
        const bool asRead = read && !s.resized;
        box = asRead ? exactly(read->box.data(), 4) : pictureBox(*picture);
        linear = asRead ? exactly(read->matrix.data(), 4) : scaling(s.scaleX, s.scaleY);
    } else {
        if (!isFinite(s.at))
            return {};
        box = read && !s.resized ? exactly(read->box.data(), 4) : textBox(s.at.width, s.at.height);
        linear = read && !s.turned ? exactly(read->matrix.data(), 4) : rotation(s.degrees() * radiansPerDegree);
    }
    if (!std::isfinite(s.at.x) || !std::isfinite(s.at.y))
        return {};
    const QByteArray place = read && !s.moved ? exactly(read->matrix.data() + 4, 2) : translation(s.at.x, s.at.y);
    return composer::snippetFact(number, toInteger(s.reloc).value_or(0), box, linear, place,
                                 escapeForSim(stream(number)));
}

void PublicationSnapshot::pushPageFacts(const Page &page, PictureSizes &pictures,
                                        const std::function<void(const QByteArray &)> &sink) const
{
    QByteArray fact = page.paperRead ? pageFactStart(*page.paperRead)
                                     : pageFactStart(page.widthInches, page.heightInches);
    const QList<int> &numbers = page.numbers;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const int number = numbers[i];
        fact += QByteArray::number(number);
        if (i + 1 < numbers.size())
            fact += ',';
        const QByteArray stream = this->stream(number);
        auto picture = pictures.constFind(stream);
        if (picture == pictures.cend())
            picture = pictures.insert(stream, jpegPixelSize(stream));
        // A snippet whose fact cannot be built is left out; the rest of the
        // publication still goes.
        const QByteArray snippet = snippetFact(number, *picture);
        if (!snippet.isEmpty())
            sink(snippet);
    }
    fact += "])";
    sink(fact);
}

void PublicationSnapshot::pushExtras(const std::function<void(const QByteArray &)> &sink) const
{
    for (const QByteArray &extra : extras)
        if (!extra.trimmed().isEmpty())
            sink(extra);
}

void PublicationSnapshot::push(const std::function<void(const QByteArray &)> &sink) const
{
    // One header look per picture file and push, however often it is placed.
    PictureSizes pictures;
    for (const Page &page : pages)
        pushPageFacts(page, pictures, sink);
    pushExtras(sink);
}

void PublicationSnapshot::pushPage(int index, const std::function<void(const QByteArray &)> &sink) const
{
    if (index < 0 || index >= pageCount())
        return;
    PictureSizes pictures;
    pushPageFacts(pages[static_cast<std::size_t>(index)], pictures, sink);
    pushExtras(sink);
}

void PublicationSnapshot::pushSnippet(int number, const std::function<void(const QByteArray &)> &sink) const
{
    const QByteArray fact = snippetFact(number, jpegPixelSize(stream(number)));
    if (!fact.isEmpty())
        sink(fact);
}

PublicationSnapshot Publication::snapshot() const
{
    PublicationSnapshot frozen;
    frozen.pages.reserve(pages_.size());
    for (const auto &page : pages_) {
        PublicationSnapshot::Page &copy = frozen.pages.emplace_back();
        copy.paperRead = page->paperRead_;
        copy.widthInches = page->widthInches();
        copy.heightInches = page->heightInches();
        copy.numbers.reserve(static_cast<qsizetype>(page->uses_.size()));
        for (const auto &use : page->uses_)
            copy.numbers.append(use->number_);
    }
    frozen.streams = streams_;
    frozen.shapes = shapes_;
    frozen.extras = extras_;
    return frozen;
}

void Publication::push(const std::function<void(const QByteArray &)> &sink) const
{
    snapshot().push(sink);
}

void Publication::pushPage(int index, const std::function<void(const QByteArray &)> &sink) const
{
    snapshot().pushPage(index, sink);
}

void Publication::beginReadBack()
{
    readingBack_ = true;
    readBackWhole_ = true;
    emit readBackBegan();
    streams_.clear();
    shapes_.clear();
    resetChooser(false);
    emit streamsChanged();
}

void Publication::readBackPage(double x1, double y1, double x2, double y2)
{
    setPageFields(fixed(std::fabs(x2 - x1), 2), fixed(std::fabs(y2 - y1), 2));
    // The paper goes back to the engine as it came, until the user resizes
    // the page; a paper of no size is shown and written as the fields say.
    std::optional<std::array<double, 4>> paper;
    if (std::fabs(x2 - x1) >= 0.001 && std::fabs(y2 - y1) >= 0.001)
        paper = std::array<double, 4>{x1, y1, x2, y2};
    appendPage(paper);
}

void Publication::readBackSnippet(int number, int reloc, const SnippetFact &fact, const QByteArray &stream)
{
    Page *page = currentPage();
    if (number <= 0 || !page)
        return;
    if (number > largestSnippetNumber) {
        readBackWhole_ = false;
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
    streams_[number - 1] = unescapeFromEngine(stream);
    // The engine hands over the first fact of a number for every page that
    // places it; the first arrival gives the number its shape.
    if (usesOf(number).empty()) {
        const auto &[a, b, c, d, e, f] = fact.matrix;
        Shape s;
        s.read = fact;
        s.at = Inches{e, f, std::fabs(fact.box[2] - fact.box[0]), std::fabs(fact.box[3] - fact.box[1])};
        // The angle is read with its sign and whatever the scale: a matrix
        // turned by -30 degrees reads -30, a half-size one 0.
        const double degrees = std::atan2(b, a) * 180 / pi();
        s.angle = fixed(degrees, 1);
        s.rotated = std::fabs(degrees) > 0.001;
        s.reloc = QString::number(reloc);
        if (jpegPixelSize(streams_[number - 1])) {
            s.scaleX = a;
            s.scaleY = d;
        }
        shapes_.insert(number, s);
    }
    SnippetUse *use = createUse(number, page);
    makeCurrent(use);
    emit useRaised(use);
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
        // A publication read is shown from its first page.
        setCurrentPage(0);
        switchOn();
    } else if (controlsOn_) {
        controlsOn_ = false;
        emit controlsSwitched(false);
    }
    readingBack_ = false;
    emit readBackEnded();
}

}  // namespace composer

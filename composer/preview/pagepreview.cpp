// SPDX-License-Identifier: Apache-2.0
#include "preview/pagepreview.h"

#include "engine/binding.h"
#include "model/files.h"
#include "model/publication.h"
#include "model/textstyle.h"
#include "preview/pagerender.h"
#include "preview/previewfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <QHash>
#include <QImage>
#include <QSet>

#include <mutex>

#include <linux/magic.h>
#include <sys/vfs.h>

namespace composer {

namespace {

// What the preview does, for anyone who wants to watch it (how often a drag
// renders, say): QT_LOGGING_RULES="korvel.preview.debug=true".
Q_LOGGING_CATEGORY(previewLog, "korvel.preview", QtWarningMsg)

// The one file the preview writes in its folder.
const QString pageFileName = QStringLiteral("page.pdf");
// A picture of one white pixel, standing in for pictures the page does not
// show.
const QString standInFileName = QStringLiteral("standin.jpg");

bool inMemory(const QString &folder)
{
    struct statfs fs;
    if (folder.isEmpty() || ::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    return fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
}

// The snippet numbers a text names as /SnipN: that is how a text paints a
// picture placed on another page.
void addNamedNumbers(const QByteArray &text, QSet<int> &numbers)
{
    static const QByteArray mark = QByteArrayLiteral("/Snip");
    for (qsizetype at = text.indexOf(mark); at >= 0; at = text.indexOf(mark, at + mark.size())) {
        qsizetype end = at + mark.size();
        int number = 0;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9' && number <= largestSnippetNumber)
            number = number * 10 + (text[end++] - '0');
        if (end > at + mark.size())
            numbers.insert(number);
    }
}

// What the snippets of a page name, in their inline text and in the text
// files they name; the files are mapped, not read into memory.
QSet<int> numbersNamedOn(const PublicationSnapshot &publication, const PublicationSnapshot::Page &page)
{
    QSet<int> numbers;
    for (int number : page.numbers) {
        const QByteArray stream = publication.stream(number);
        addNamedNumbers(stream, numbers);
        if (hasPictureExtension(stream) || !isExistingFile(stream))
            continue;
        QFile file(QFile::decodeName(stream));
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
            continue;
        if (uchar *bytes = file.map(0, file.size()))
            addNamedNumbers(QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), file.size()), numbers);
    }
    return numbers;
}

// Whether the engine takes a stream for a picture: a JPEG name of a file
// that is there.
bool enginePicture(const QByteArray &stream)
{
    // A file's name first: a text of megabytes is not one, and is not
    // copied to be looked through.
    if (!isExistingFile(stream))
        return false;
    const QByteArray lower = stream.toLower();
    return lower.contains(".jpg") || lower.contains(".jif") || lower.contains(".jpeg");
}

// The snippet number a snippet fact begins with; 0 for other facts.
int factNumber(const QByteArray &fact)
{
    static const QByteArray head = QByteArrayLiteral("snippet(");
    if (!fact.startsWith(head))
        return 0;
    int number = 0;
    for (qsizetype i = head.size(); i < fact.size() && fact[i] >= '0' && fact[i] <= '9'; ++i)
        number = number * 10 + (fact[i] - '0');
    return number;
}

}  // namespace

QString PagePreview::folderBase()
{
    const QString temporary = QDir::tempPath();
    if (inMemory(temporary))
        return temporary;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return inMemory(runtime) ? runtime : temporary;
}

PagePreview::PagePreview(EngineBinding &binding, QObject *parent)
    : QObject(parent), binding_(&binding), folder_(previewFolderTemplate(folderBase()))
{
    // Once a run: what composers that are gone left behind goes.
    static std::once_flag swept;
    std::call_once(swept, [] { removeLeftoverPreviewFolders(folderBase()); });
    if (folder_.isValid()) {
        cleanUpOnSignals(folder_.path(), {folder_.filePath(pageFileName), folder_.filePath(standInFileName)});
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(Qt::white);
        if (pixel.save(folder_.filePath(standInFileName), "JPEG"))
            standIn_ = folder_.filePath(standInFileName);
    }
    pumpTimer_.setSingleShot(true);
    pumpTimer_.setInterval(0);
    connect(&pumpTimer_, &QTimer::timeout, this, &PagePreview::pump);
    // An engine call that ends (its message box answered, a sim read back)
    // lets the waiting request go.
    connect(&binding, &EngineBinding::busyChanged, this, [this](bool busy) {
        if (!busy && waiting_)
            pumpTimer_.start();
    });
}

PagePreview::~PagePreview()
{
    // The drawing reads a file of the folder, which goes with the object.
    if (drawer_.joinable())
        drawer_.join();
    forgetSignalCleanup(folder_.path());
}

QList<QByteArray> PagePreview::pageFacts(const Publication &publication, int pageIndex, const QByteArray &standIn)
{
    return pageFacts(publication.snapshot(), pageIndex, standIn);
}

QList<QByteArray> PagePreview::pageFacts(const PublicationSnapshot &publication, int pageIndex,
                                         const QByteArray &standIn)
{
    QList<QByteArray> facts;
    if (pageIndex < 0 || pageIndex >= publication.pageCount())
        return facts;
    const PublicationSnapshot::Page &page = publication.pages[static_cast<std::size_t>(pageIndex)];
    // The engine numbers the pictures first, in the order Create PDF pushes
    // them (page by page, every placement), and a text paints the Nth of
    // them as /SnipN. So every picture fact goes, in that order, for the
    // numbers to stay as in the whole PDF; but only those this page shows
    // (the first fact of each picture it places, and those its texts name)
    // are the pictures themselves. The others are a stand-in of one pixel:
    // the engine puts every picture it is given into the PDF.
    QHash<QByteArray, bool> isPicture;
    const auto picture = [&](int number) {
        const QByteArray stream = publication.stream(number);
        auto known = isPicture.constFind(stream);
        if (known == isPicture.cend())
            known = isPicture.insert(stream, enginePicture(stream));
        return *known;
    };
    QList<int> order;
    for (const PublicationSnapshot::Page &each : publication.pages)
        for (int number : each.numbers)
            if (picture(number))
                order.append(number);
    const QSet<int> named = numbersNamedOn(publication, page);
    const QSet<int> placedHere(page.numbers.cbegin(), page.numbers.cend());
    QSet<int> pushedReal;
    const auto append = [&facts](const QByteArray &fact) { facts.append(fact); };
    for (qsizetype i = 0; i < order.size(); ++i) {
        const int number = order[i];
        const bool first = !pushedReal.contains(number) && placedHere.contains(number);
        if (standIn.isEmpty() || first || named.contains(int(i + 1))) {
            publication.pushSnippet(number, append);
            if (placedHere.contains(number))
                pushedReal.insert(number);
        } else {
            facts.append("snippet(" + QByteArray::number(number) + ",0,[0,0,1,1],[1,0,0,1,0,0],\"" + standIn + "\")");
        }
    }
    // The page's own facts, less its pictures, which went above.
    publication.pushPage(pageIndex, [&](const QByteArray &fact) {
        const int number = factNumber(fact);
        if (number == 0 || !picture(number))
            facts.append(fact);
    });
    return facts;
}

QSet<int> PagePreview::overflowing(EngineBinding &binding, const PublicationSnapshot &publication, int pageIndex)
{
    QSet<int> cut;
    if (pageIndex < 0 || pageIndex >= publication.pageCount())
        return cut;
    QSet<int> measured;
    for (int number : publication.pages[static_cast<std::size_t>(pageIndex)].numbers) {
        if (measured.contains(number))
            continue;
        measured.insert(number);
        const QByteArray stream = publication.stream(number);
        // Only wrapped text is measured: a text without a wrap line (or a
        // picture) is not asked about.
        if (!stream.contains("wrap") && includedFile(stream).isEmpty() && !isExistingFile(stream))
            continue;
        if (jpegPixelSize(stream))
            continue;
        const Inches at = publication.shape(number).at;
        if (binding.linesPast(at.width, at.height, stream) > 0)
            cut.insert(number);
    }
    return cut;
}

quint64 PagePreview::request(const Publication &publication, int pageIndex, QSize pixels)
{
    return request(publication, pageIndex, pixels, Draft());
}

quint64 PagePreview::request(const Publication &publication, int pageIndex, QSize pixels, const Draft &draft)
{
    Job job;
    job.publication = &publication;
    job.pageIndex = pageIndex;
    job.draft = draft;
    job.pixels = pixels;
    return enqueue(std::move(job));
}

quint64 PagePreview::request(const QList<QByteArray> &facts, QSize pixels)
{
    Job job;
    job.facts = facts;
    job.pixels = pixels;
    return enqueue(std::move(job));
}

quint64 PagePreview::enqueue(Job job)
{
    job.generation = ++issued_;
    waiting_ = std::move(job);
    if (!drawing_)
        pumpTimer_.start();
    return issued_;
}

void PagePreview::cancel()
{
    waiting_.reset();
    cancelledUpTo_ = issued_;
}

void PagePreview::pump()
{
    // Between events, so no engine call of an action is half done here;
    // but one may be under way below a nested event loop (its message box).
    if (!waiting_ || drawing_ || !binding_ || binding_->isBusy())
        return;
    Job job = std::move(*waiting_);
    waiting_.reset();
    if (!folder_.isValid()) {
        deliverNothing(job.generation, QStringLiteral("The preview has no folder for its files: ") + folder_.errorString());
        return;
    }
    // What the page is made of, frozen now: the user goes on changing the
    // publication while it is made.
    std::optional<PublicationSnapshot> publication;
    if (job.publication) {
        publication = job.publication->snapshot();
        if (job.draft.number >= 1 && job.draft.number <= publication->streams.size())
            publication->streams[job.draft.number - 1] = job.draft.stream;
    } else if (job.facts.isEmpty()) {
        deliverNothing(job.generation, QStringLiteral("There is no page to preview."));
        return;
    }
    // The thread works from the snapshot; the publication is the GUI's.
    job.publication.clear();
    qCDebug(previewLog, "rendering request %llu at %dx%d", static_cast<unsigned long long>(job.generation),
            job.pixels.width(), job.pixels.height());
    drawing_ = true;
    if (drawer_.joinable())
        drawer_.join();  // it has already handed its page over
    drawer_ = std::thread([this, binding = binding_.data(), pdf = folder_.filePath(pageFileName),
                           standIn = QFile::encodeName(standIn_), job = std::move(job),
                           publication = std::move(publication)] {
        const auto hand = [this, generation = job.generation](RenderedPage page, QString message, QSet<int> cut) {
            QMetaObject::invokeMethod(
                this,
                [this, generation, page = std::move(page), message = std::move(message), cut = std::move(cut)] {
                    drawing_ = false;
                    deliver(generation, page, message, cut);
                },
                Qt::QueuedConnection);
        };
        const QList<QByteArray> facts = publication ? pageFacts(*publication, job.pageIndex, standIn) : job.facts;
        if (facts.isEmpty()) {
            // A page deleted meanwhile, or a publication that is gone.
            RenderedPage none;
            none.error = QStringLiteral("There is no page to preview.");
            hand(std::move(none), QString(), {});
            return;
        }
        // The engine creates no file when it fails: whatever is there then
        // is this page's.
        QFile::remove(pdf);
        const QList<QByteArray> messages = binding->producePdfQuietly(facts, QFile::encodeName(pdf));
        const QString message = messages.isEmpty() ? QString() : EngineBinding::readable(messages.constLast());
        QSet<int> cut = publication ? overflowing(*binding, *publication, job.pageIndex) : QSet<int>();
        if (!QFileInfo::exists(pdf)) {
            RenderedPage none;
            none.error = QStringLiteral("The engine made no PDF of this page.");
            hand(std::move(none), message, std::move(cut));
            return;
        }
        RenderedPage page = renderFirstPage(pdf, job.pixels);
        QFile::remove(pdf);
        hand(std::move(page), message, std::move(cut));
    });
}

void PagePreview::deliverNothing(quint64 generation, const QString &why, const QString &engineMessage)
{
    RenderedPage none;
    none.error = why;
    deliver(generation, none, engineMessage);
}

void PagePreview::deliver(quint64 generation, const RenderedPage &page, const QString &engineMessage,
                          const QSet<int> &overflowing)
{
    if (generation > cancelledUpTo_ && generation > delivered_) {
        delivered_ = generation;
        qCDebug(previewLog, "showing request %llu%s", static_cast<unsigned long long>(generation),
                page.image.isNull() ? " (no image)" : "");
        Result result;
        result.generation = generation;
        result.image = page.image;
        result.points = page.points;
        result.links = page.links;
        result.overflowing = overflowing;
        // The user's own doing comes first: the engine's message explains
        // a page that is missing or wrong.
        result.error = engineMessage.isEmpty() ? page.error : engineMessage;
        emit rendered(result);
    }
    if (waiting_)
        pumpTimer_.start();
}

}  // namespace composer

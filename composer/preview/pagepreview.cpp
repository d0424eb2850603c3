// SPDX-License-Identifier: Apache-2.0
#include "preview/pagepreview.h"

#include "engine/binding.h"
#include "model/files.h"
#include "model/publication.h"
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
QSet<int> numbersNamedOn(const Publication &publication, const Page &page)
{
    QSet<int> numbers;
    for (const std::unique_ptr<SnippetUse> &use : page.uses()) {
        const QByteArray stream = publication.stream(use->number());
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
    const QByteArray lower = stream.toLower();
    return (lower.contains(".jpg") || lower.contains(".jif") || lower.contains(".jpeg")) && isExistingFile(stream);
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
    QList<QByteArray> facts;
    if (pageIndex < 0 || pageIndex >= publication.pageCount())
        return facts;
    const Page &page = *publication.page(pageIndex);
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
    for (int p = 0; p < publication.pageCount(); ++p)
        for (const std::unique_ptr<SnippetUse> &use : publication.page(p)->uses())
            if (picture(use->number()))
                order.append(use->number());
    const QSet<int> named = numbersNamedOn(publication, page);
    QSet<int> placedHere;
    for (const std::unique_ptr<SnippetUse> &use : page.uses())
        placedHere.insert(use->number());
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

quint64 PagePreview::request(const Publication &publication, int pageIndex, QSize pixels)
{
    Job job;
    job.publication = &publication;
    job.pageIndex = pageIndex;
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
    const QString pdf = folder_.filePath(pageFileName);
    // The engine creates no file when it fails: whatever is there then is
    // this page's.
    QFile::remove(pdf);
    const QList<QByteArray> facts =
        job.publication ? pageFacts(*job.publication, job.pageIndex, QFile::encodeName(standIn_)) : job.facts;
    if (facts.isEmpty()) {
        // A page deleted meanwhile, or a publication that is gone.
        deliverNothing(job.generation, QStringLiteral("There is no page to preview."));
        return;
    }
    qCDebug(previewLog, "rendering request %llu at %dx%d", static_cast<unsigned long long>(job.generation),
            job.pixels.width(), job.pixels.height());
    const QList<QByteArray> messages = binding_->producePdfQuietly(facts, QFile::encodeName(pdf));
    const QString message = messages.isEmpty() ? QString() : EngineBinding::readable(messages.constLast());
    if (!QFileInfo::exists(pdf)) {
        deliverNothing(job.generation, QStringLiteral("The engine made no PDF of this page."), message);
        return;
    }
    drawing_ = true;
    if (drawer_.joinable())
        drawer_.join();  // it has already handed its page over
    drawer_ = std::thread([this, pdf, pixels = job.pixels, generation = job.generation, message] {
        RenderedPage page = renderFirstPage(pdf, pixels);
        QFile::remove(pdf);
        QMetaObject::invokeMethod(
            this,
            [this, generation, page = std::move(page), message] {
                drawing_ = false;
                deliver(generation, page, message);
            },
            Qt::QueuedConnection);
    });
}

void PagePreview::deliverNothing(quint64 generation, const QString &why, const QString &engineMessage)
{
    RenderedPage none;
    none.error = why;
    deliver(generation, none, engineMessage);
}

void PagePreview::deliver(quint64 generation, const RenderedPage &page, const QString &engineMessage)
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
        // The user's own doing comes first: the engine's message explains
        // a page that is missing or wrong.
        result.error = engineMessage.isEmpty() ? page.error : engineMessage;
        emit rendered(result);
    }
    if (waiting_)
        pumpTimer_.start();
}

}  // namespace composer

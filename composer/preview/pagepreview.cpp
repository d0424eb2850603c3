// SPDX-License-Identifier: Apache-2.0
#include "preview/pagepreview.h"

#include "engine/binding.h"
#include "model/publication.h"
#include "preview/pagerender.h"
#include "preview/previewfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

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

bool inMemory(const QString &folder)
{
    struct statfs fs;
    if (folder.isEmpty() || ::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    return fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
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
    if (folder_.isValid())
        cleanUpOnSignals(folder_.path(), folder_.filePath(pageFileName));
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

QList<QByteArray> PagePreview::pageFacts(const Publication &publication, int pageIndex)
{
    QList<QByteArray> facts;
    if (pageIndex < 0 || pageIndex >= publication.pageCount())
        return facts;
    const auto append = [&facts](const QByteArray &fact) { facts.append(fact); };
    const Page &page = *publication.page(pageIndex);
    const int numbers = static_cast<int>(publication.streams().size());
    for (int number = 1; number <= numbers; ++number)
        if (publication.pictureOf(number) && !publication.useOn(&page, number))
            publication.pushSnippet(number, append);
    publication.pushPage(pageIndex, append);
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
    const QList<QByteArray> facts = job.publication ? pageFacts(*job.publication, job.pageIndex) : job.facts;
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

// SPDX-License-Identifier: Apache-2.0
#include "commands/replacepublication.h"

namespace composer {

ReplacePublication::ReplacePublication(Publication &publication, const QString &text,
                                       std::function<void(PublicationState &)> change, PublicationFile *file,
                                       std::function<PublicationFile()> newFile, std::function<void()> fileChanged)
    : publication_(publication), change_(std::move(change)), file_(file), newFile_(std::move(newFile)),
      fileChanged_(std::move(fileChanged))
{
    setText(text);
}

void ReplacePublication::redo()
{
    // change_ runs once and fills other_ with the state it replaced. Clearing it makes every later
    // redo a plain swap.
    if (change_) {
        change_(other_);
        change_ = nullptr;
        if (file_ && newFile_) {
            // newFile_ is called only after change_, so it sees the file the new publication
            // belongs to. The old file is kept for the swap.
            otherFile_ = std::exchange(*file_, newFile_());
            newFile_ = nullptr;
            if (fileChanged_)
                fileChanged_();
        }
        // Only the state kept off screen is counted, since that is what this step holds in memory.
        keptBytes_ = bytesOf(other_);
        return;
    }
    swap();
}

void ReplacePublication::undo()
{
    swap();
}

// Undo and redo are the same operation: the shown state and the kept one trade places.
void ReplacePublication::swap()
{
    PublicationState shown = publication_.takeState();
    publication_.restoreState(std::move(other_));
    other_ = std::move(shown);
    // The kept state is now the other publication, so its cost is measured again.
    keptBytes_ = bytesOf(other_);
    if (file_) {
        std::swap(*file_, otherFile_);
        if (fileChanged_)
            fileChanged_();
    }
}

namespace {

// What the containers hold, not their exact overhead: enough to tell a
// 30 MB sim from a letter.
qint64 bytesOfParts(const QList<QByteArray> &streams, const QList<QByteArray> &extras, const QStringList &chooser,
                    qsizetype shapes)
{
    // Each shape is counted with two pointers of overhead.
    qint64 bytes = shapes * qint64(sizeof(Shape) + 2 * sizeof(void *));
    for (const QByteArray &stream : streams)
        bytes += stream.capacity() + qint64(sizeof(QByteArray));
    for (const QByteArray &extra : extras)
        bytes += extra.capacity() + qint64(sizeof(QByteArray));
    for (const QString &line : chooser)
        bytes += line.capacity() * qint64(sizeof(QChar)) + qint64(sizeof(QString));
    return bytes;
}

qint64 bytesOfPage(const Page &page)
{
    // A flat 64 bytes per use: a rough estimate, not a measurement.
    return qint64(sizeof(Page)) + qint64(page.uses().size()) * 64;
}

}  // namespace

qint64 ReplacePublication::bytesOf(const PublicationState &state)
{
    qint64 bytes = bytesOfParts(state.streams, state.extras, state.chooser, state.shapes.size());
    for (const std::unique_ptr<Page> &page : state.pages)
        bytes += bytesOfPage(*page);
    return bytes;
}

qint64 ReplacePublication::bytesOf(const Publication &publication)
{
    // Here the shape count is taken as the number of streams.
    qint64 bytes = bytesOfParts(publication.streams(), publication.extras(), publication.chooser(),
                                publication.streams().size());
    for (int i = 0; i < publication.pageCount(); ++i)
        bytes += bytesOfPage(*publication.page(i));
    return bytes;
}

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
// The undoable step that changes the publication as a whole: deleting every
// page, and reading a sim back. It keeps the publication that is not shown
// and swaps it with the one that is, and with it the file the publication
// belongs to: undoing an Open brings back the name Save writes to, so a
// Save after the undo writes the pages back where they came from.
#pragma once

#include "model/publication.h"

#include <QByteArray>
#include <QString>
#include <QUndoCommand>

#include <functional>

namespace composer {

// The file a publication was opened from or saved to, as the file system
// spells it, and what is known of it. A publication with no sim is new (or
// emptied): Save asks for a name before it replaces anything.
struct PublicationFile {
    // The sim's name as given: the bytes, which need not be UTF-8.
    QByteArray sim;
    // The PDF name Create PDF last wrote for this publication; empty until
    // then.
    QString pdf;
    // The sim was read in part, or has more than the composer shows: saving
    // over it without asking would lose the rest.
    bool mustAsk = false;
    bool operator==(const PublicationFile &) const = default;
};

class ReplacePublication : public QUndoCommand {
public:
    // change does the step the first time, and is given what it replaces.
    // file, when given, is the document's file: swapped with the pages,
    // with fileChanged told after each swap. newFile gives the file that
    // goes with the new publication, once change has made it.
    ReplacePublication(Publication &publication, const QString &text,
                       std::function<void(PublicationState &replaced)> change, PublicationFile *file = nullptr,
                       std::function<PublicationFile()> newFile = {}, std::function<void()> fileChanged = {});
    void redo() override;
    void undo() override;

    // About what the publication kept here costs in memory: its streams,
    // extras and placements.
    qint64 keptBytes() const { return keptBytes_; }
    static qint64 bytesOf(const PublicationState &state);
    static qint64 bytesOf(const Publication &publication);

private:
    void swap();

    Publication &publication_;
    std::function<void(PublicationState &)> change_;
    PublicationState other_;
    PublicationFile *file_ = nullptr;
    std::function<PublicationFile()> newFile_;
    std::function<void()> fileChanged_;
    PublicationFile otherFile_;
    qint64 keptBytes_ = 0;
};

}  // namespace composer

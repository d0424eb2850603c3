// SPDX-License-Identifier: Apache-2.0
// The undoable step that changes the publication as a whole: deleting every
// page, and reading a sim back. It keeps the publication that is not shown
// and swaps it with the one that is.
#pragma once

#include "model/publication.h"

#include <QUndoCommand>

#include <functional>

namespace composer {

class ReplacePublication : public QUndoCommand {
public:
    // change does the step the first time, and is given what it replaces.
    ReplacePublication(Publication &publication, const QString &text,
                       std::function<void(PublicationState &replaced)> change);
    void redo() override;
    void undo() override;

private:
    void swap();

    Publication &publication_;
    std::function<void(PublicationState &)> change_;
    PublicationState other_;
};

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
// "Edit Extra SIM info": the publication's extra sim facts (info, catalog,
// defaults, bookmarks), one per line, edited as plain text. Ok replaces the
// list with the lines, one undoable step that marks the publication as
// changed; Cancel keeps it. The extras are pushed as they stand at the next
// Create PDF or Save SIM, and the engine reports the lines it cannot read
// then.
#pragma once

#include <QDialog>
#include <QList>

class QPlainTextEdit;

namespace composer {
class PublicationDocument;
}

class ExtrasEditor : public QDialog {
    Q_OBJECT

public:
    ExtrasEditor(composer::PublicationDocument &document, QWidget *parent = nullptr);

    // Runs the editor once, modally, on the publication's extras.
    static void edit(QWidget *parent, composer::PublicationDocument &document);

    QPlainTextEdit *lines() const { return lines_; }

    // The text of the box as extras: one entry per line. An empty box, or
    // the empty line after a last line feed, gives no entry.
    static QList<QString> linesOf(const QString &text);

private:
    void accepted();

    composer::PublicationDocument &document_;
    QPlainTextEdit *lines_;
};

// SPDX-License-Identifier: Apache-2.0
// What the workspace's publication buttons do with the engine: Create PDF
// (or the HTML loader with Shift), Save SIM, Open SIM, and deleting every
// page. The actions keep the names their file dialogs remember between
// uses and speak to the user only through the platform's boxes and
// dialogs, so they are tested without a screen.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace composer {

class EngineBinding;
class Publication;
class PublicationDocument;

// What the actions need from the window that holds them, handed over as
// answers to ask for: the actions know nothing of the windows around them.
struct ActionsHost {
    // The window their boxes and dialogs stand over.
    QWidget *dialogParent = nullptr;
    // The folder every dialog starts in.
    std::function<QString()> workingFolder;
    // The "Show save dialog" box.
    std::function<bool()> showSaveDialog;
    // Asks the stream editor to close (it may ask its own question); false
    // while it stays open.
    std::function<bool()> closeEditor;
};

class PublicationActions : public QObject {
    Q_OBJECT

public:
    PublicationActions(PublicationDocument &document, EngineBinding &binding, ActionsHost host,
                       QObject *parent = nullptr);

    // Create PDF. Shift alone (no Ctrl, no Alt) writes the HTML loader
    // instead. Returns whether a PDF was produced without an engine error.
    bool createPdf(Qt::KeyboardModifiers keys);
    bool writeHtmlLoader();
    // Save SIM; true when the engine saved it (the modified flag is then
    // clear).
    bool saveSim();
    // Open SIM with its dialog: a publication with changes is offered to be
    // saved first; the sim chosen then replaces the publication in one step,
    // which undo takes back, file name included.
    void openSim();
    // Reads a sim as Open does, without a dialog or a question.
    void openSimFile(const QString &fileName);
    // The same for a name as the file system has it (the command line's),
    // which need not be UTF-8.
    void openSimFile(const QByteArray &fileName);
    // The question before every page goes; true when none remain.
    bool deleteAllPages();

    // The PDF Create PDF writes (or proposes): the one last written for
    // this publication, else its sim's name with .pdf, else the last one
    // written at all.
    QString pdfName() const;
    // The sim Save writes (or proposes): the publication's own, else
    // default.sim.
    QString simName() const;
    QString openName() const { return openName_; }
    QString htmlName() const { return htmlName_; }
    QString createPdfHint() const { return QStringLiteral("Create PDF (") + pdfName() + QLatin1Char(')'); }

    // The HTML page that loads a PDF, with the name made safe for HTML.
    static QByteArray htmlLoader(const QByteArray &pdfName);

signals:
    // A PDF was produced without an engine error: the viewer follows it as
    // "Show created PDF" says.
    void pdfCreated(const QString &fileName);
    // The application title and the workspace caption.
    void titleChanged(const QString &title);
    void createPdfHintChanged(const QString &hint);
    void saveHintChanged(const QString &hint);

private:
    enum class Output { Pdf, Sim };
    bool refuseWhileBusy() const;
    // The delete-all question (and the editor's own); then the deletion.
    bool mayDeleteAllPages();
    void clearAllPages();
    bool handOver(Output output, const QByteArray &sim = {});
    void showEngineMessage(const QByteArray &message);
    // Tells the window the names of the publication's file.
    void announceFile();

    PublicationDocument &document_;
    Publication &publication_;
    EngineBinding &binding_;
    ActionsHost host_;
    // The names the publication's file does not give: the file it has (the
    // sim it came from, the PDF last written for it) is the document's, and
    // goes with the publication through undo and redo.
    QString lastPdfName_ = QStringLiteral("new.pdf");
    QString openName_;
    QString htmlName_ = QStringLiteral("test.html");
};

}  // namespace composer

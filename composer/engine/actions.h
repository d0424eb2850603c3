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
    // saved first, then deleting its pages; the whole is one undoable step.
    void openSim();
    // Reads a sim as Open does, without a dialog or a question.
    void openSimFile(const QString &fileName);
    // The same for a name as the file system has it (the command line's),
    // which need not be UTF-8.
    void openSimFile(const QByteArray &fileName);
    // The question before every page goes; true when none remain.
    bool deleteAllPages();

    QString pdfName() const { return pdfName_; }
    QString simName() const { return simName_; }
    QString openName() const { return openName_; }
    QString htmlName() const { return htmlName_; }
    QString createPdfHint() const { return QStringLiteral("Create PDF (") + pdfName_ + QLatin1Char(')'); }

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
    bool handOver(Output output);
    void showEngineMessage(const QByteArray &message);
    QByteArray simFile() const;

    PublicationDocument &document_;
    Publication &publication_;
    EngineBinding &binding_;
    ActionsHost host_;
    QString pdfName_ = QStringLiteral("new.pdf");
    QString simName_ = QStringLiteral("default.sim");
    QString openName_;
    // The bytes of the name the sim was opened under.
    QByteArray openedFile_;
    QString htmlName_ = QStringLiteral("test.html");
    // A sim the composer could not show whole is never the name Save writes
    // to without asking: saving over it would lose what was not shown.
    bool mustAskSimName_ = false;
};

}  // namespace composer

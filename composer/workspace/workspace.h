// SPDX-License-Identifier: Apache-2.0
// The workspace, the composer's main window. It holds its parts: the
// control panel (controlpanel.h), and beside it the page area (pagearea.h)
// over the properties strip (propertiesstrip.h), and the tray it can hide
// behind (workspacetray.h). It owns the publication, its undoable document,
// the engine binding with the actions that use it, the page preview, the
// stream editor, the viewer and the mini help, and keeps the settings. The
// parts follow the publication's signals themselves; the workspace wires
// what one part asks for to the part or window that does it, so that no
// part touches another's widgets.
#pragma once

#include <QFile>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class ControlPanel;
class MiniHelp;
class PageArea;
class PdfViewer;
class PropertiesStrip;
class SnippetTextToolbar;
class QHBoxLayout;
class StreamEditor;
class WorkspaceTray;

namespace composer {
class EngineBinding;
class PagePreview;
class Publication;
class PublicationActions;
class PublicationDocument;
class SnippetUse;
}  // namespace composer

class Workspace : public QMainWindow {
    Q_OBJECT

public:
    explicit Workspace(QWidget *parent = nullptr);
    ~Workspace() override;

    composer::Publication &publication() { return *publication_; }
    composer::PublicationDocument &document() { return *document_; }
    composer::EngineBinding &binding() { return *binding_; }
    composer::PublicationActions &actions() { return *actions_; }
    composer::PagePreview &preview() { return *preview_; }

    // The parts.
    ControlPanel &controlPanel() const { return *panel_; }
    PageArea &pageArea() const { return *pageArea_; }
    WorkspaceTray &tray() const { return *tray_; }
    SnippetTextToolbar &textToolbar() const { return *textBar_; }

    // A sim named on the command line, read at the first activation.
    void setStartupSim(const QByteArray &fileName) { startupSim_ = fileName; }
    void setStartupSim(const QString &fileName) { startupSim_ = QFile::encodeName(fileName); }
    PdfViewer *viewer();
    // The stream editor: one for the run, hidden until first used.
    StreamEditor *editor() const { return editor_; }
    // Opens the stream editor on a snippet window.
    void editStream(composer::SnippetUse *use);
    QString homepage() const { return homepage_; }

    // The splash window has closed: the product name shows on the strip,
    // and the mini help appears unless it was seen in this run or the user
    // asked not to see it at start.
    void splashClosed();
    // The mini help, made when first needed; shown (or closed) in this run.
    MiniHelp *miniHelp() const;
    bool helpShownThisRun() const { return helpShown_; }

    // The workspace's buttons, as the user presses them.
    void deletePage();
    void insertSnippet();
    void createPdf();
    void saveSim();
    void openSim();
    // The small windows: the extras editor, the mini help (modal, from the
    // help button) and the About box.
    void editExtras();
    void showHelp();
    void showAbout();
    // The quick bar's buttons: back to the workspace, and the viewer.
    void toWorkspace();
    void viewFromQuickBar();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The viewer follows a newly created PDF as "Show created PDF" says.
    void showCreatedPdf(const QString &fileName);
    void connectParts();
    void buildUndoKeys();
    void readSettings();
    void writeSettings();
    // The viewer's generate button follows whether there are pages.
    void switchControls(bool on);
    void placeControlPanel(bool left);
    void readStartupSim();
    MiniHelp *makeMiniHelp();
    // A file of the file list, or a picture just saved from another
    // program, as a snippet on the current page.
    void snippetOfFile(const QByteArray &fileName);
    void placePicture(const QString &fileName);

    std::unique_ptr<composer::Publication> publication_;
    std::unique_ptr<composer::PublicationDocument> document_;
    std::unique_ptr<composer::EngineBinding> binding_;
    std::unique_ptr<composer::PublicationActions> actions_;
    std::unique_ptr<composer::PagePreview> preview_;
    QByteArray startupSim_;
    bool firstShown_ = false;
    bool startupRead_ = false;
    QString homepage_;
    bool panelLeft_ = true;

    QWidget *central_ = nullptr;
    QHBoxLayout *centralRow_ = nullptr;
    ControlPanel *panel_ = nullptr;
    PageArea *pageArea_ = nullptr;
    SnippetTextToolbar *textBar_ = nullptr;
    PropertiesStrip *strip_ = nullptr;
    QPointer<PdfViewer> viewer_;
    StreamEditor *editor_ = nullptr;
    QPointer<MiniHelp> miniHelp_;
    bool helpShown_ = false;
    WorkspaceTray *tray_ = nullptr;
};

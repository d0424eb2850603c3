// SPDX-License-Identifier: Apache-2.0
// The workspace, the composer's main window: the control panel with the
// working folder, its file list and the publication buttons; the pages as
// tabs, each with a page panel that shows the current page as it will print
// and on it the snippet windows; and the properties strip that edits the
// current snippet window. It owns the publication, the engine binding, the
// page preview and the settings.
#pragma once

#include "engine/actions.h"
#include "model/geometry.h"

#include <QFile>
#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMimeData;
class QMenu;
class QPushButton;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class PageArea;
class PropertiesStrip;
class StreamEditor;
class MiniHelp;
class PdfViewer;

namespace composer {
class EngineBinding;
class PublicationDocument;
class Page;
class PagePreview;
class Publication;
class SnippetUse;
}  // namespace composer

class Workspace : public QMainWindow, private composer::ActionsHost {
    Q_OBJECT

public:
    explicit Workspace(QWidget *parent = nullptr);
    ~Workspace() override;

    composer::Publication &publication() { return *publication_; }
    composer::PublicationDocument &document() { return *document_; }
    composer::EngineBinding &binding() { return *binding_; }
    composer::PublicationActions &actions() { return *actions_; }
    composer::PagePreview &preview() { return *preview_; }

    // A sim named on the command line, read at the first activation.
    void setStartupSim(const QByteArray &fileName) { startupSim_ = fileName; }
    void setStartupSim(const QString &fileName) { startupSim_ = QFile::encodeName(fileName); }
    QString workingFolder() const override { return workingFolder_; }
    // Points the file list at a folder; a folder that cannot be shown gives
    // way to the program's folder.
    void setWorkingFolder(const QString &folder);
    bool hintsShown() const;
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
    void addPage();
    void deletePage();
    void insertSnippet();
    void createPdf();
    void saveSim();
    void openSim();
    void minimizeToTray();
    void restoreFromTray();
    // The small windows: the extras editor, the mini help (modal, from the
    // help button) and the About box.
    void editExtras();
    void showHelp();
    void showAbout();
    // The quick bar's buttons: back to the workspace, and the viewer.
    void toWorkspace();
    void viewFromQuickBar();
    // The file list's commands on the selected file.
    void copyFileToClipboard();
    void saveClipboardImage();
    // Deletes the selected file after asking.
    void deleteSelectedFile();
    // Enter on the file list: a snippet of the selected file on the current
    // page, as a drop makes it.
    void snippetFromSelectedFile();

    // The pages with their frames, the zoom and the page as it will print.
    PageArea &pageArea() const { return *pageArea_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *dialogParent() override { return this; }
    bool showSaveDialog() const override;
    bool closeEditor() override;
    void showCreatedPdf(const QString &fileName) override;

    void buildControlPanel();
    void buildPagesArea();
    void readSettings();
    void writeSettings();
    void connectModel();
    void switchControls(bool on);
    void setHints(bool on);
    void placeControlPanel(bool left);
    void readStartupSim();
    void syncChooser();
    void buildUndo();
    void pictureDropped(const QImage &image);
    void selectFileRow(int row);
    QString selectedFile() const;
    void fileTypeChosen(int index);
    void chooseFolder();
    MiniHelp *makeMiniHelp();
    void buildZoom();
    void syncZoomBox(const composer::Zoom &zoom);

    std::unique_ptr<composer::Publication> publication_;
    std::unique_ptr<composer::PublicationDocument> document_;
    std::unique_ptr<composer::EngineBinding> binding_;
    std::unique_ptr<composer::PublicationActions> actions_;
    std::unique_ptr<composer::PagePreview> preview_;
    QByteArray startupSim_;
    bool firstShown_ = false;
    bool startupRead_ = false;
    QString programFolder_;
    QString workingFolder_;
    QString homepage_;
    bool panelLeft_ = true;

    QWidget *central_ = nullptr;
    QHBoxLayout *centralRow_ = nullptr;
    QWidget *panel2_ = nullptr;
    QLineEdit *zeDir_ = nullptr;
    QToolButton *browseDir_ = nullptr;
    QComboBox *fileType_ = nullptr;
    QListView *fileList_ = nullptr;
    QFileSystemModel *files_ = nullptr;
    QMenu *fileMenu_ = nullptr;
    QPushButton *snippetBtn_ = nullptr;
    QComboBox *chooser_ = nullptr;
    QGroupBox *pagesGroup_ = nullptr;
    QGroupBox *simGroup_ = nullptr;
    QLineEdit *widthField_ = nullptr;
    QLineEdit *heightField_ = nullptr;
    QPushButton *addBtn_ = nullptr;
    QPushButton *delBtn_ = nullptr;
    QPushButton *extraBtn_ = nullptr;
    QPushButton *openBtn_ = nullptr;
    QPushButton *saveBtn_ = nullptr;
    QPushButton *createBtn_ = nullptr;
    QCheckBox *showPdfBox_ = nullptr;
    QCheckBox *showSaveBox_ = nullptr;
    QCheckBox *hintsBox_ = nullptr;
    QCheckBox *showStreamsBox_ = nullptr;
    QComboBox *zoomBox_ = nullptr;
    QToolButton *helpBtn_ = nullptr;
    QPushButton *aboutBtn_ = nullptr;
    QToolButton *exitBtn_ = nullptr;
    QToolButton *trayBtn_ = nullptr;

    PageArea *pageArea_ = nullptr;
    PropertiesStrip *strip_ = nullptr;

    QStringList shownChooser_;
    QAction *undo_ = nullptr;
    QAction *redo_ = nullptr;
    QHBoxLayout *undoRow_ = nullptr;
    // Selects a row again once the file list has seen a deleted file go.
    QMetaObject::Connection reselect_;
    QPointer<PdfViewer> viewer_;
    StreamEditor *editor_ = nullptr;
    QPointer<MiniHelp> miniHelp_;
    bool helpShown_ = false;
    QSystemTrayIcon *tray_ = nullptr;
    bool viewerBeforeTray_ = false;
};

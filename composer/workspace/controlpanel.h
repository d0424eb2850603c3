// SPDX-License-Identifier: Apache-2.0
// The control panel at the workspace's side: the working folder and its
// file list with the list's menu; the Snippet button and the snippet number
// chooser; the page size fields W and H with Add and Del; Extra, Open and
// Save; Create PDF; the four check boxes; help, About and Quit; undo, redo
// and the zoom; Minimize to tray.
//
// What concerns only the panel it does itself: the file list and the files
// in it, the page size fields and resizing a page from them, the chooser,
// the hints. What concerns the rest of the workspace it asks for with a
// signal, and the workspace wires those to the parts that do it.
#pragma once

#include "model/geometry.h"

#include <QStringList>
#include <QWidget>

class FileListModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QSettings;
class QToolButton;

namespace composer {
class Publication;
class PublicationDocument;
}  // namespace composer

class ControlPanel : public QWidget {
    Q_OBJECT

public:
    ControlPanel(composer::PublicationDocument &document, QWidget *parent);

    // Undo, redo and the zoom, in the row left for them. They are made
    // after the rest of the workspace, and Tab reaches them after the page
    // and the properties strip.
    void buildUndoRow();

    // The working folder: the file list shows it, and every dialog starts
    // there. A folder that cannot be shown gives way to the user's
    // documents folder (or home folder), never to the program's own.
    QString workingFolder() const { return workingFolder_; }
    void setWorkingFolder(const QString &folder);

    // The check boxes "Show created PDF" and "Show save dialog".
    bool showCreatedPdf() const;
    void setShowCreatedPdf(bool on);
    bool showSaveDialog() const;
    // Where the chooser stands.
    int chooserIndex() const;
    // The hints of Create PDF and Save, which name the files they write.
    void setCreatePdfHint(const QString &text);
    void setSaveHint(const QString &text);
    // The zoom box shows the zoom.
    void showZoom(const composer::Zoom &zoom);

    // Hints, ShowStreams, PageWidth, PageHeight and initdir. Values that
    // are not valid give way to the defaults; only what changed is written.
    void readSettings(QSettings &settings);
    void writeSettings(QSettings &settings) const;

    // Add: a page of the size the fields hold.
    void addPage();
    // The file list's commands on the selected file.
    void copyFileToClipboard();
    void saveClipboardImage();
    // Deletes the selected file after asking.
    void deleteSelectedFile();

signals:
    void snippetRequested();
    void deletePageRequested();
    void extrasRequested();
    void openRequested();
    void saveRequested();
    void createPdfRequested();
    // "Show created PDF" clicked on or off.
    void showCreatedPdfClicked(bool on);
    void showStreamsToggled(bool on);
    void helpRequested();
    void aboutRequested();
    void quitRequested();
    void trayRequested();
    // A double click on the panel: it is to move to the other side.
    void sideChangeRequested();
    void zoomChosen(const composer::Zoom &zoom);
    // Enter on the file list: a snippet of the file on the current page.
    void snippetOfFileRequested(const QByteArray &fileName);
    // A picture dropped from another program was saved as this JPEG file.
    void pictureSaved(const QString &fileName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectPublication();
    void switchControls(bool on);
    void syncChooser();
    void chooseFolder();
    void fileTypeChosen(int index);
    // The full name of the file selected in the list, as bytes.
    QByteArray selectedFile() const;
    void selectFileRow(int row);
    void pictureDropped(const QImage &image);
    // The drags and drops a file list takes: pictures from other programs.
    bool filterDrop(QEvent *event);

    composer::PublicationDocument &document_;
    composer::Publication &publication_;
    QString workingFolder_;

    QLineEdit *zeDir_ = nullptr;
    QToolButton *browseDir_ = nullptr;
    QComboBox *fileType_ = nullptr;
    QListView *fileList_ = nullptr;
    FileListModel *files_ = nullptr;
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
    QToolButton *helpBtn_ = nullptr;
    QPushButton *aboutBtn_ = nullptr;
    QToolButton *exitBtn_ = nullptr;
    QHBoxLayout *undoRow_ = nullptr;
    QComboBox *zoomBox_ = nullptr;
    QToolButton *trayBtn_ = nullptr;
    QStringList shownChooser_;
    // Selects a row again once the file list has seen a deleted file go.
    QMetaObject::Connection reselect_;
};

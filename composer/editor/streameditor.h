// SPDX-License-Identifier: Apache-2.0
// The stream editor: one window for the whole run, in which the stream of
// one snippet number is edited, either as inline text or as the text file
// the stream names. Its text reaches the publication only when the user
// applies it (or answers Yes to one of its questions); saving writes the
// file alone.
#pragma once

#include "editor/statementsource.h"
#include "model/geometry.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolButton;

namespace composer {
class Publication;
class PublicationDocument;
class SnippetUse;
}  // namespace composer

class FindDialog;
class StreamTextArea;
class TextToolbar;

namespace composer {
struct TextStyle;
}  // namespace composer

class StreamEditor : public QWidget {
    Q_OBJECT

public:
    // workingFolder tells where the file dialogs start when the editor's
    // text is no file yet.
    StreamEditor(composer::PublicationDocument &document, std::function<QString()> workingFolder,
                 QWidget *parent = nullptr);
    ~StreamEditor() override;

    // Where "Insert PDF statements" gets its text; without one the command
    // is disabled.
    void setStatementSource(composer::StatementSource source);

    // Opens the editor on a snippet window: the old text may be applied
    // first, then the window's stream is loaded and the editor shown.
    void openOn(composer::SnippetUse *use);

    // The commands of the bottom bar and the popup menu. The ones that may
    // fail return whether they did their work.
    bool apply();
    bool save();
    void openFile();
    void showFind();
    void showReplace();
    void chooseFont();
    void setStayOnTop(bool on);
    void copyFromFile();
    void insertStatements();
    void copy();
    void paste();
    void cut();
    void deleteSelection();
    // The text toolbar's commands: a selection gets passages around it (one
    // step of the text's own undo, kept at Apply); without one the style
    // goes to the top of the text, or, for a file, of the snippet's own
    // stream (one step of the publication).
    void styleText(const composer::TextStyle &style, const QString &what);
    void insertPageNumber();
    TextToolbar *textToolbar() const { return textBar_; }

    // Asks the editor to close, as saving, deleting the pages or quitting
    // do: changes an editor hidden by the tray holds are shown first, never
    // dropped unseen, and its own question may keep it open. False while it
    // stays open.
    bool askToClose();

    // The snippet number being edited, -1 before the first use and after
    // the publication's streams were emptied.
    int number() const { return number_; }
    // The file the text belongs to; empty for a snippet's inline text.
    const QByteArray &fileName() const { return file_; }
    QString fileLabel() const;
    bool isModified() const;
    // The snippet's place when the editor was opened on it.
    const composer::Inches &snippetInches() const { return inches_; }
    QPlainTextEdit *textArea() const;
    QMenu *menu() const { return menu_; }

    static const QString internalStream;

signals:
    // A file was written: windows previewing it show the new text.
    void fileSaved(const QByteArray &fileName);
    // Live text: a moment after typing pauses, the stream snippet `number`
    // would have if the text were applied now; dropped once the text is
    // applied, reloaded or given up.
    void draftChanged(int number, const QByteArray &stream);
    void draftDropped();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildBottomBar();
    void buildMenu();
    void readGeometry();
    void writeGeometry();
    // Loads a stream for a snippet number; false when it is refused (a
    // picture or a file that cannot be read), which leaves the editor as
    // it was.
    bool load(int number, const QByteArray &stream);
    // Loads a text file under this number; false when it cannot be read.
    bool loadFile(int number, const QByteArray &name);
    // The text shown, read-only when it is only part of a file.
    void showText(const QString &text, bool complete);
    void setFile(const QByteArray &name);
    void setNumber(int number);
    void forgetSnippet();
    void updateCommands();
    // The text as stream bytes, or nothing after the user was told which
    // character cannot be written.
    std::optional<QByteArray> encodedText();
    bool saveTo(const QByteArray &name);
    bool saveAs();
    // The close question (also asked before another file replaces changed
    // text): false when the user cancels or keeping the text failed.
    bool settleChanges();
    bool keepChanges();
    QString startFolder() const;
    // Searches from the end of the selection (from the start when nothing
    // is selected) and selects what it finds.
    QTextCursor findAfterSelection(const QString &what, QTextDocument::FindFlags flags) const;
    bool findNext(const QString &what);
    bool replaceNext(const QString &what, const QString &with, QTextDocument::FindFlags flags);
    void placeBesideText(QDialog *dialog);

    composer::PublicationDocument &document_;
    composer::Publication &publication_;
    std::function<QString()> workingFolder_;
    composer::StatementSource statements_;
    int number_ = -1;
    QByteArray file_;
    bool crlf_ = true;
    composer::Inches inches_;

    void showStyleAtCaret();
    void sendDraft();
    // What the file was when the editor read or wrote it, so that a change
    // another program made since is noticed before it is overwritten.
    struct FileStamp {
        qint64 size = -1;
        QDateTime modified;
        QByteArray bytes;
    };
    static std::optional<FileStamp> stampOf(const QByteArray &name);
    // Asks what to do when the file changed behind the editor: true to
    // write it; false when the user cancelled or reloaded it.
    bool mayOverwrite(const QByteArray &name);
    void fileRewritten(const QByteArray &name);

    TextToolbar *textBar_ = nullptr;
    QTimer *draftDue_ = nullptr;
    std::optional<FileStamp> stamp_;
    QLabel *fileLabel_ = nullptr;
    QLabel *numberLabel_ = nullptr;
    StreamTextArea *text_ = nullptr;
    QMenu *menu_ = nullptr;
    QList<QAction *> editingActions_;  // what changes the text or its file
    QAction *statementsAction_ = nullptr;
    QToolButton *copyFromFileBtn_ = nullptr;
    QToolButton *findBtn_ = nullptr;
    QToolButton *replaceBtn_ = nullptr;
    QToolButton *fontBtn_ = nullptr;
    QToolButton *openBtn_ = nullptr;
    QToolButton *saveBtn_ = nullptr;
    QCheckBox *stayOnTop_ = nullptr;
    QToolButton *statementsBtn_ = nullptr;
    QToolButton *applyBtn_ = nullptr;
    QPointer<FindDialog> find_;
    QPointer<FindDialog> replace_;
};

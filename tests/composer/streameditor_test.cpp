// SPDX-License-Identifier: Apache-2.0
// The stream editor and the snippet windows it is opened from, as a user
// meets them in the workspace under the offscreen platform: windows found
// by their names, keys and mouse sent to them, every box and dialog
// answered through the seams.
#include "commands/document.h"
#include "composertest.h"
#include "editor/streameditor.h"
#include "editorfixture.h"
#include "engine/actions.h"
#include "model/publication.h"
#include "model/streamtext.h"
#include "model/textstyle.h"
#include "platform/encoding.h"
#include "platform/filedialog.h"
#include "platform/keystate.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "workspace/pagearea.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/snippetframe.h"
#include "workspace/workspace.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QToolButton>

using composer::Publication;
using composer::SnippetUse;
using composertest::child;
using composertest::shownTexts;
using platform::MessageBox;

namespace {

// Text of the box shown when the editor holds changed text and another snippet is opened; the
// snippet number is the one the editor held, and the tests compare it whole, so its wording and
// the \r between its lines must match the editor's exactly.
QString applyQuestion(int number)
{
    return QStringLiteral("Data for snippet %1 has been modified\rApply changes ?").arg(number);
}

// Text of the Save/Don't save/Cancel box asked about changed editor text on closing, on the Open
// button, before Create PDF, on quitting and on deleting pages; compared whole like applyQuestion.
QString closingQuestion(int number)
{
    return QStringLiteral("Data for snippet %1 was changed\rSave before proceeding?").arg(number);
}

}  // namespace

// Tests go through the helpers of the privately inherited EditorFixture: snippet() drops a snippet
// with a stream, openEditor() opens one use, and editor(), frame(), publication(), workspace_,
// folder_ and dir_ reach what it built.
class StreamEditorTest : public QObject, private EditorFixture {
    Q_OBJECT

private slots:
    // Seams are installed once for the whole run, under dir_, so message boxes and file dialogs
    // take queued answers and record what they showed instead of blocking.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        composertest::useSeams(dir_);
    }

    // Every test function, and every data row, gets a fresh workspace, and cleanup closes it
    // again, so snippets, pages and editor state never carry over from one row to the next.
    void init() { QVERIFY(openWorkspace()); }

    void cleanup() { closeWorkspace(); }

    void applyPutsTheTextIntoTheStream()
    {
        // The first snippet dropped is number 1, with an empty stream here; markSaved makes the
        // publication unmodified, so the later isModified check can only come from Apply.
        SnippetUse *use = snippet("");
        workspace_->document().markSaved();
        openEditor(use);
        StreamEditor *e = editor();
        QVERIFY(e->isVisible());
        QCOMPARE(e->windowTitle(), QStringLiteral("Stream editor"));
        // An inline stream, one that names no file, is shown under this marker instead of a file
        // name.
        QCOMPARE(child<QLabel>(e, "fileLabel")->text(), QStringLiteral("**Internal Stream**"));
        QCOMPARE(child<QLabel>(e, "numberLabel")->text(), QStringLiteral("1"));
        // Assistive technology reads what the labels show.
        for (const char *label : {"fileLabel", "numberLabel"}) {
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(child<QLabel>(e, label));
            QVERIFY(read);
            QCOMPARE(read->text(QAccessible::Name), child<QLabel>(e, label)->text());
        }
        QCOMPARE(e->textArea()->toPlainText(), QString());
        QTest::keyClicks(e->textArea(), QStringLiteral("Hello"));
        QTest::keyClick(e->textArea(), Qt::Key_Return);
        QTest::keyClicks(e->textArea(), QStringLiteral("World"));
        // Typing changes the editor only.
        QVERIFY(e->isModified());
        QVERIFY(!publication().isModified());
        QCOMPARE(publication().stream(1), QByteArray());
        // Apply turns each editor line break into CR LF: "Hello\nWorld" becomes the bytes
        // "Hello\r\nWorld", and it also clears the editor's own modified flag while setting the
        // publication's.
        QTest::mouseClick(child<QToolButton>(e, "applyBtn"), Qt::LeftButton);
        QCOMPARE(publication().stream(1), QByteArray("Hello\r\nWorld"));
        QVERIFY(publication().isModified());
        QVERIFY(!e->isModified());
        // The snippet window shows the stream with plain \n breaks again.
        QCOMPARE(child<QLabel>(frame(use), "streamText")->text(), QStringLiteral("Hello\nWorld"));
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void openingAnotherSnippetAsksToApply_data()
    {
        // The queued answer goes to the apply question; with Yes the X lands one character before
        // the end of "one" (see caretIsRememberedPerSnippet), giving "onXe", while No leaves the
        // stream "one".
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("firstStream");
        QTest::newRow("Yes applies") << int(platform::Yes) << QByteArray("onXe");
        QTest::newRow("No keeps the stream") << int(platform::No) << QByteArray("one");
    }

    void openingAnotherSnippetAsksToApply()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, firstStream);
        SnippetUse *first = snippet("one");
        SnippetUse *second = snippet("two", QPoint(400, 20));
        openEditor(first);
        QTest::keyClicks(editor()->textArea(), QStringLiteral("X"));
        // This answer is consumed by the apply question that opening the second snippet raises;
        // the question offers only Yes and No.
        MessageBox::queueAnswer(answer);
        openEditor(second);
        QCOMPARE(shownTexts(), QStringList{applyQuestion(1)});
        QCOMPARE(MessageBox::shown().constFirst().icon, platform::Icon::Question);
        QCOMPARE(MessageBox::shown().constFirst().buttons, platform::Yes | platform::No);
        QCOMPARE(publication().stream(1), firstStream);
        // Whatever the answer, the editor moves on to snippet 2 and makes it the publication's
        // current number and use.
        QCOMPARE(editor()->textArea()->toPlainText(), QStringLiteral("two"));
        QCOMPARE(editor()->number(), 2);
        QVERIFY(!editor()->isModified());
        QCOMPARE(publication().currentNumber(), 2);
        QCOMPARE(publication().currentUse(), second);
        // Opening it again asks nothing: the answer settled the changes.
        MessageBox::clearShown();
        openEditor(first);
        QVERIFY(MessageBox::shown().isEmpty());
        // With No, the typed X is gone for good: the first stream reopens as it was stored.
        QCOMPARE(editor()->textArea()->toPlainText(), QString::fromLatin1(firstStream));
    }

    void caretIsRememberedPerSnippet()
    {
        SnippetUse *first = snippet("abcdef");
        SnippetUse *second = snippet("wxyz", QPoint(400, 20));
        // The editor keeps one text area for every snippet, so the pointer taken before opening
        // stays valid throughout.
        QPlainTextEdit *text = editor()->textArea();
        // The first time the caret goes one character before the end.
        openEditor(first);
        // "abcdef" has six characters, so the first placement puts the caret at 5; "wxyz" below
        // gets 3 the same way.
        QCOMPARE(text->textCursor().position(), 5);
        QTextCursor caret = text->textCursor();
        caret.setPosition(2);
        text->setTextCursor(caret);
        openEditor(second);
        QCOMPARE(text->textCursor().position(), 3);
        // Leaving a snippet stores its caret on the use; -1 means the editor has never placed one
        // there.
        QCOMPARE(first->caret(), 2);
        QCOMPARE(second->caret(), -1);
        caret.setPosition(0);
        text->setTextCursor(caret);
        openEditor(first);
        QCOMPARE(text->textCursor().position(), 2);
        QCOMPARE(second->caret(), 0);
        // The same snippet on another page remembers the same place.
        QTest::mouseClick(child<QPushButton>(workspace_.get(), "AddPageBtn"), Qt::LeftButton);
        publication().setChooserIndex(0);
        SnippetUse *twin = workspace_->document().insertSnippet(composer::Inches{1, 1, 3, 3});
        QVERIFY(twin && twin != first && twin->number() == 1);
        // The caret set here belongs to snippet 1 (opened just above); leaving it must store 4 on
        // every use of that number, so the twin finds 4 too.
        caret.setPosition(4);
        text->setTextCursor(caret);
        openEditor(second);
        QCOMPARE(twin->caret(), 4);
        openEditor(twin);
        QCOMPARE(text->textCursor().position(), 4);
    }

    // However long its lines, the text opens at its left edge with the
    // caret's line in sight, also when it was left scrolled to the right.
    void theEditorOpensAtTheLeftEdgeWithTheCaretInSight_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("caret");  // in the editor's text; -1: where the editor first puts it
        QTest::addColumn<bool>("reopened");  // scrolled right, closed and opened again
        // Two hundred short lines push the long line far below the first screen of text.
        QByteArray lines;
        for (int i = 0; i < 200; ++i)
            lines += "line " + QByteArray::number(i) + "\r\n";
        const QByteArray longLine(500, 'x');
        // Each "line i\r\n" is one byte longer than its text in the editor, where CR LF is one
        // break; for 200 lines that is 200, so the long line starts at the byte count minus 200.
        const int longLineStart = int(lines.size()) - 200;  // each CR LF is one line break in the editor
        QTest::newRow("caret at the end of a long last line") << lines + longLine << -1 << false;
        QTest::newRow("caret inside a long line far down")
            << lines + longLine + "\r\n" + lines << longLineStart + 300 << false;
        QTest::newRow("reopened after scrolling right")
            << lines + longLine + "\r\n" + lines << longLineStart + 300 << true;
    }

    void theEditorOpensAtTheLeftEdgeWithTheCaretInSight()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, caret);
        QFETCH(bool, reopened);
        QPlainTextEdit *text = editor()->textArea();
        QScrollBar *sideways = text->horizontalScrollBar();
        SnippetUse *use = snippet(stream);
        // The caret is stored on the use before opening; -1 leaves the placement to the editor,
        // which puts it one before the end, on the long last line.
        use->setCaret(caret);
        openEditor(use);
        if (reopened) {
            // Scrolling fully right, closing and reopening checks that the sideways position is
            // reset rather than kept.
            sideways->setValue(sideways->maximum());
            editor()->close();
            openEditor(use);
        }
        QVERIFY(editor()->isVisible());
        // The caret stands on the long line, so the text is wider than the view.
        QVERIFY(sideways->maximum() > 0);
        QCOMPARE(sideways->value(), 0);
        // cursorRect is in viewport coordinates, so the whole caret line must lie between 0 and
        // the viewport height.
        const QRect line = text->cursorRect();
        QVERIFY2(line.top() >= 0 && line.bottom() < text->viewport()->height(),
                 qPrintable(QStringLiteral("caret at %1..%2 in a view %3 high")
                                .arg(line.top())
                                .arg(line.bottom())
                                .arg(text->viewport()->height())));
        if (caret >= 0)
            QCOMPARE(text->textCursor().position(), caret);
    }

    // Apply on a file is one step: Undo writes the file's text before it
    // back whole (and the editor shows it), Redo writes the applied text
    // again; the Undo hint names the file. Included files alike.
    void applyOnAFileIsOneUndoStep_data()
    {
        QTest::addColumn<bool>("included");
        QTest::newRow("named by the stream") << false;
        QTest::newRow("included") << true;
    }

    void applyOnAFileIsOneUndoStep()
    {
        QFETCH(bool, included);
        const QString cover = folder_->filePath(QStringLiteral("cover.txt"));
        composertest::writeBytes(cover, "First line\r\n");
        const QByteArray name = QFile::encodeName(cover);
        // The stream either is the file's encoded name or includes it through includingStream; in
        // both cases the editor must report that same name as its file.
        const QByteArray stream = included ? composer::includingStream(name) : name;
        openEditor(snippet(stream));
        StreamEditor *e = editor();
        QCOMPARE(e->fileName(), name);
        const int steps = workspace_->document().undoStack().count();
        // The caret is moved to the end so the typed line follows "First line\r\n" instead of
        // landing one character before the end.
        QTextCursor end = e->textArea()->textCursor();
        end.movePosition(QTextCursor::End);
        e->textArea()->setTextCursor(end);
        QTest::keyClicks(e->textArea(), QStringLiteral("Typed line"));
        // Apply on a file writes the file and keeps the stream as it was; the undo stack grows by
        // exactly one command named after the file.
        QVERIFY(e->apply());
        QCOMPARE(composertest::readBytes(cover), QByteArray("First line\r\nTyped line"));
        QCOMPARE(publication().stream(1), stream);
        QCOMPARE(workspace_->document().undoStack().count(), steps + 1);
        QCOMPARE(child<QToolButton>(workspace_.get(), "undoBtn")->toolTip(),
                 QStringLiteral("Undo Apply cover.txt to snippet 1"));
        // Undo puts back the file's earlier bytes and the editor shows them with \n for CR LF;
        // redo writes the applied text again.
        workspace_->document().undoStack().undo();
        QCOMPARE(composertest::readBytes(cover), QByteArray("First line\r\n"));
        QCOMPARE(e->textArea()->toPlainText(), QStringLiteral("First line\n"));
        QCOMPARE(publication().stream(1), stream);
        workspace_->document().undoStack().redo();
        QCOMPARE(composertest::readBytes(cover), QByteArray("First line\r\nTyped line"));
        QCOMPARE(e->textArea()->toPlainText(), QStringLiteral("First line\nTyped line"));
        QVERIFY(shownTexts().isEmpty());
    }

    // Another program changes the file while the editor holds it: Apply
    // and Save ask, and each answer does what it says.
    void fileChangedByAnotherProgramIsNoticed_data()
    {
        QTest::addColumn<bool>("apply");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("shown");
        const QByteArray theirs = "First line\r\nTheir paragraph\r\n";
        // Yes reloads their file into the editor, No writes Mine over it, Cancel changes neither
        // side and leaves the editor modified.
        QTest::newRow("apply, reload") << true << int(platform::Yes) << theirs
                                       << QStringLiteral("First line\nTheir paragraph\n");
        QTest::newRow("apply, overwrite") << true << int(platform::No) << QByteArray("First line\r\nMine")
                                          << QStringLiteral("First line\nMine");
        QTest::newRow("apply, cancel") << true << int(platform::Cancel) << theirs
                                       << QStringLiteral("First line\nMine");
        QTest::newRow("save, reload") << false << int(platform::Yes) << theirs
                                      << QStringLiteral("First line\nTheir paragraph\n");
        QTest::newRow("save, overwrite") << false << int(platform::No) << QByteArray("First line\r\nMine")
                                         << QStringLiteral("First line\nMine");
        QTest::newRow("save, cancel") << false << int(platform::Cancel) << theirs
                                      << QStringLiteral("First line\nMine");
    }

    void fileChangedByAnotherProgramIsNoticed()
    {
        QFETCH(bool, apply);
        QFETCH(int, answer);
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        const QString cover = folder_->filePath(QStringLiteral("cover.txt"));
        composertest::writeBytes(cover, "First line\r\n");
        openEditor(snippet(QFile::encodeName(cover)));
        StreamEditor *e = editor();
        QTextCursor end = e->textArea()->textCursor();
        end.movePosition(QTextCursor::End);
        e->textArea()->setTextCursor(end);
        QTest::keyClicks(e->textArea(), QStringLiteral("Mine"));
        // Same size and the same second would not be enough to tell: the
        // text is compared too.
        composertest::writeBytes(cover, "First line\r\nTheir paragraph\r\n");
        // Only an apply answered with No, which writes the file, adds an undo step; a reload, a
        // cancel or any save adds none.
        const int steps = workspace_->document().undoStack().count();
        MessageBox::queueAnswer(answer);
        // Both calls return true only when the file was written, that is for No.
        const bool kept = apply ? e->apply() : e->save();
        QCOMPARE(kept, answer == platform::No);
        QCOMPARE(shownTexts().size(), 1);
        // The box text starts with the full path followed by this phrase.
        QVERIFY(shownTexts().constFirst().startsWith(cover + QStringLiteral(" was changed by another program")));
        QCOMPARE(composertest::readBytes(cover), file);
        QCOMPARE(e->textArea()->toPlainText(), shown);
        QCOMPARE(e->isModified(), answer == platform::Cancel);
        QCOMPARE(workspace_->document().undoStack().count(), steps + (apply && answer == platform::No ? 1 : 0));
        // Once settled, nothing is asked again.
        MessageBox::clearShown();
        // After reload or overwrite the editor again knows the file's contents, so another save
        // goes ahead without a box; after Cancel the file still differs and would ask again, so
        // that case is skipped.
        QTest::keyClicks(e->textArea(), QStringLiteral("!"));
        if (answer != platform::Cancel) {
            QVERIFY(e->save());
            QVERIFY(shownTexts().isEmpty());
        }
        // Clearing the modified flag keeps cleanup's close from raising a closing question with no
        // queued answer.
        e->textArea()->document()->setModified(false);
    }

    void savingThenApplyingMakesTheStreamTheFile()
    {
        SnippetUse *use = snippet("inline text");
        openEditor(use);
        StreamEditor *e = editor();
        // The caret sits one before the end of "inline text", so the stream becomes "inline
        // tex!t".
        QTest::keyClicks(e->textArea(), QStringLiteral("!"));
        const QString saved = folder_->filePath(QStringLiteral("saved.txt"));
        // With no file yet, Save opens a save dialog; the queued name answers it.
        platform::FileDialog::queueName(saved);
        QTest::mouseClick(child<QToolButton>(e, "saveBtn"), Qt::LeftButton);
        const platform::FileRequest request = platform::FileDialog::requests().constLast();
        QCOMPARE(request.kind, platform::FileRequest::Save);
        // The filter is given as description|pattern pairs separated by bars.
        QCOMPARE(request.filter, QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"));
        QCOMPARE(request.folder, folder_->path());
        QCOMPARE(composertest::readBytes(saved), QByteArray("inline tex!t"));
        QCOMPARE(e->fileLabel(), saved);
        QVERIFY(!e->isModified());
        // Saving alone leaves the snippet's stream as it was.
        QCOMPARE(publication().stream(1), QByteArray("inline text"));
        QTest::mouseClick(child<QToolButton>(e, "applyBtn"), Qt::LeftButton);
        // Applying after the save makes the stream the saved file's encoded name, and the window
        // now reads that file's text.
        QCOMPARE(publication().stream(1), QFile::encodeName(saved));
        QCOMPARE(child<QLabel>(frame(use), "streamText")->text(), QStringLiteral("inline tex!t"));
        // From now on the save button writes that file without asking.
        QTest::keyClicks(e->textArea(), QStringLiteral("?"));
        QTest::mouseClick(child<QToolButton>(e, "saveBtn"), Qt::LeftButton);
        // Still a single request: once the editor has a file, Save writes it without a dialog, and
        // the snippet window showing that file is refreshed.
        QCOMPARE(platform::FileDialog::requests().size(), 1);
        QCOMPARE(composertest::readBytes(saved), QByteArray("inline tex!?t"));
        QCOMPARE(child<QLabel>(frame(use), "streamText")->text(), QStringLiteral("inline tex!?t"));
    }

    void picturesArePreviewedAndRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("jpegData");
        QTest::addColumn<bool>("shown");
        // Extensions are matched without regard to case; a .jif file gets the picture label but no
        // pixmap, and text under a .jpg name likewise shows an empty picture.
        QTest::newRow("upper-case JPG") << "PIC.JPG" << true << true;
        QTest::newRow("jpeg") << "pic.jpeg" << true << true;
        QTest::newRow("jif is never shown") << "pic.jif" << true << false;
        QTest::newRow("text under a picture name") << "notes.jpg" << false << false;
    }

    void picturesArePreviewedAndRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, jpegData);
        QFETCH(bool, shown);
        const QString path = folder_->filePath(name);
        if (jpegData) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(path, "JPEG"));
        } else {
            composertest::writeBytes(path, "not a picture\n");
        }
        // The windows show their streams, not the page as it prints.
        child<QCheckBox>(workspace_.get(), "showStreamsBox")->setChecked(true);
        SnippetUse *text = snippet("some text");
        // The editor is opened on a text snippet first so the refused picture can be seen to leave
        // it untouched.
        openEditor(text);
        SnippetUse *use = snippet(QFile::encodeName(path), QPoint(30, 200));
        SnippetFrame *f = frame(use);
        auto *picture = child<QLabel>(f, "streamPicture");
        QVERIFY(picture->isVisible());
        QVERIFY(!child<QLabel>(f, "streamText")->isVisible());
        QCOMPARE(!picture->pixmap().isNull(), shown);
        // A picture the engine draws shows at the size it prints, from the
        // drop's corner; others keep the window they were dropped as.
        QVERIFY2((f->boxOnPage().topLeft() - QPoint(30, 200)).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(f->boxOnPage().x()).arg(f->boxOnPage().y())));
        QCOMPARE(f->boxOnPage(), composer::placedPixels(publication().inchesOf(use), f->scale()));
        // The editor's text is unchanged, so closing asks nothing; the cleared list then holds
        // only the refusal.
        editor()->close();
        QVERIFY(!editor()->isVisible());
        MessageBox::clearShown();
        openEditor(use);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("File seems to be an image\nIt cannot be edited here")});
        QCOMPARE(MessageBox::shown().constFirst().icon, platform::Icon::Question);
        QVERIFY(!editor()->isVisible());
        // The editor stays with what it had: nothing it applies could reach
        // the picture's stream.
        QCOMPARE(editor()->number(), text->number());
        QCOMPARE(editor()->textArea()->toPlainText(), QStringLiteral("some text"));
        // Refusing the picture leaves its file's bytes in place.
        QCOMPARE(composertest::readBytes(path).isEmpty(), false);
    }

    void closeQuestion_data()
    {
        QTest::addColumn<bool>("onFile");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("fileBytes");
        // "@file" in the stream column stands for the encoded file name; on a file, Yes saves the
        // file and the stream keeps naming it.
        QTest::newRow("inline, Yes applies") << false << int(platform::Yes) << false << QByteArray("textX")
                                             << QByteArray();
        QTest::newRow("inline, No drops") << false << int(platform::No) << false << QByteArray("text") << QByteArray();
        QTest::newRow("inline, Cancel stays") << false << int(platform::Cancel) << true << QByteArray("text")
                                              << QByteArray();
        QTest::newRow("file, Yes saves") << true << int(platform::Yes) << false << QByteArray("@file")
                                         << QByteArray("textX");
        QTest::newRow("file, No drops") << true << int(platform::No) << false << QByteArray("@file")
                                        << QByteArray("text");
    }

    void closeQuestion()
    {
        QFETCH(bool, onFile);
        QFETCH(int, answer);
        QFETCH(bool, staysOpen);
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, fileBytes);
        const QByteArray file = QFile::encodeName(folder_->filePath(QStringLiteral("stream.txt")));
        composertest::writeBytes(QFile::decodeName(file), "text");
        SnippetUse *use = snippet(onFile ? file : QByteArray("text"));
        openEditor(use);
        // End moves the caret past the last character, so X is appended: "text" becomes "textX".
        QTest::keyClick(editor()->textArea(), Qt::Key_End);
        QTest::keyClicks(editor()->textArea(), QStringLiteral("X"));
        // Marking saved here means the publication's modified flag afterwards shows only what the
        // close did.
        workspace_->document().markSaved();
        MessageBox::queueAnswer(answer);
        editor()->close();
        QCOMPARE(shownTexts(), QStringList{closingQuestion(1)});
        // Unlike the apply question, the closing question also offers Cancel, which keeps the
        // editor open and modified.
        QCOMPARE(MessageBox::shown().constFirst().buttons, platform::Yes | platform::No | platform::Cancel);
        QCOMPARE(editor()->isVisible(), staysOpen);
        QCOMPARE(editor()->isModified(), staysOpen);
        QCOMPARE(publication().stream(1), stream == "@file" ? file : stream);
        if (onFile)
            QCOMPARE(composertest::readBytes(QFile::decodeName(file)), fileBytes);
        // Only applying inline text changes the publication.
        QCOMPARE(publication().isModified(), !onFile && answer == platform::Yes);
        // Unchanged text closes without a question.
        MessageBox::clearShown();
        // With the modified flag cleared, show followed by close must raise no box at all.
        editor()->textArea()->document()->setModified(false);
        editor()->show();
        editor()->close();
        QVERIFY(!editor()->isVisible());
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void savingAndQuittingAskTheEditorFirst()
    {
        SnippetUse *use = snippet("text");
        openEditor(use);
        // The caret sits one before the end of "text", so the editor holds "texXt".
        QTest::keyClicks(editor()->textArea(), QStringLiteral("X"));
        // Hidden, as "Minimize to tray" hides it, its changes still count.
        editor()->hide();
        const QString pdf = folder_->filePath(QStringLiteral("out.pdf"));
        platform::FileDialog::queueName(pdf);
        MessageBox::queueAnswer(platform::Cancel);
        // Create PDF first raises the closing question; Cancel there brings the refusal box, no
        // PDF is written and the hidden editor is shown again.
        QTest::mouseClick(child<QPushButton>(workspace_.get(), "generatePDF"), Qt::LeftButton);
        QCOMPARE(shownTexts(),
                 (QStringList{closingQuestion(1), QStringLiteral("The editor should be closed before any saving")}));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(editor()->isVisible());
        // Quitting: the editor's Cancel keeps the program open, before the
        // publication's own question is asked.
        MessageBox::clearShown();
        MessageBox::queueAnswer(platform::Cancel);
        // On quit the editor is asked first; its Cancel stops the quit before the publication's
        // own question.
        QVERIFY(!workspace_->close());
        QCOMPARE(shownTexts(), QStringList{closingQuestion(1)});
        // Its Yes applies, and then the publication's question follows.
        MessageBox::clearShown();
        // Yes applies the text and closes the editor, then the publication's save question gets
        // Cancel, so the program still stays open.
        MessageBox::queueAnswer(platform::Yes);
        MessageBox::queueAnswer(platform::Cancel);
        QVERIFY(!workspace_->close());
        QCOMPARE(shownTexts(), (QStringList{closingQuestion(1),
                                            QStringLiteral("Publication has changed. Save before quitting?")}));
        QCOMPARE(publication().stream(1), QByteArray("texXt"));
        QVERIFY(!editor()->isVisible());
        // With the editor closed, Create PDF goes ahead.
        MessageBox::clearShown();
        platform::FileDialog::queueName(pdf);
        QTest::mouseClick(child<QPushButton>(workspace_.get(), "generatePDF"), Qt::LeftButton);
        QVERIFY(MessageBox::shown().isEmpty());
        // With the editor closed no box appears, and the PDF must both read without complaint and
        // carry the applied text.
        QCOMPARE(composertest::pdfReadersComplaint(pdf), QString());
        QVERIFY(composertest::pdfText(pdf).contains(QStringLiteral("texXt")));
    }

    void deletingEveryPageSettlesTheEditorFirst()
    {
        SnippetUse *use = snippet("text");
        openEditor(use);
        QTest::keyClicks(editor()->textArea(), QStringLiteral("X"));
        // Ctrl with Del: the delete-all question, then the editor's; its
        // Cancel keeps every page.
        platform::KeyState::instance().set(Qt::ControlModifier);
        MessageBox::queueAnswer(platform::Yes);
        MessageBox::queueAnswer(platform::Cancel);
        QTest::mouseClick(child<QPushButton>(workspace_.get(), "DelPageBtn"), Qt::LeftButton);
        QCOMPARE(MessageBox::shown().size(), 2);
        QCOMPARE(MessageBox::shown().at(1).text, closingQuestion(1));
        QCOMPARE(publication().pageCount(), 1);
        QVERIFY(editor()->isVisible());
        // The last page by Shift with Del: the editor's No drops the text
        // and the page goes.
        MessageBox::clearShown();
        // With Shift, only the last page goes, and only the editor's question is shown; No drops
        // the text.
        platform::KeyState::instance().set(Qt::ShiftModifier);
        MessageBox::queueAnswer(platform::No);
        QTest::mouseClick(child<QPushButton>(workspace_.get(), "DelPageBtn"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{closingQuestion(1)});
        QCOMPARE(publication().pageCount(), 0);
        QVERIFY(!editor()->isVisible());
        // The editor's number named a stream that is gone: a new snippet 1
        // is never written by what the editor still holds.
        QCOMPARE(editor()->number(), -1);
        QCOMPARE(child<QLabel>(editor(), "numberLabel")->text(), QStringLiteral("-1"));
        QTest::mouseClick(child<QPushButton>(workspace_.get(), "AddPageBtn"), Qt::LeftButton);
        snippet("fresh");
        editor()->show();
        QTest::keyClicks(editor()->textArea(), QStringLiteral("stale"));
        // An empty queued name answers any file dialog this Apply may open as cancelled; either
        // way the stale text must not reach the new snippet 1, and stays in the editor as a
        // change.
        platform::FileDialog::queueName(QString());
        QVERIFY(!editor()->apply());
        QCOMPARE(publication().stream(1), QByteArray("fresh"));
        QVERIFY(editor()->isModified());
    }

    void charactersOutsideWindows1252AreRefused()
    {
        SnippetUse *first = snippet("Price: ");
        SnippetUse *second = snippet("other", QPoint(400, 20));
        openEditor(first);
        QPlainTextEdit *text = editor()->textArea();
        QTest::keyClick(text, Qt::Key_End);
        // The euro sign is a Windows-1252 character; the arrow is not.
        text->insertPlainText(QStringLiteral("5 \u20AC \u2192 6"));
        // Every refusal box starts with the editor's description of the offending character.
        const QString refusal = platform::describeCharacter(QStringLiteral("\u2192"));
        const QString file = folder_->filePath(QStringLiteral("never.txt"));
        // A name is queued for the save dialog, yet the refusal comes before any writing, so the
        // file never appears.
        platform::FileDialog::queueName(file);
        QVERIFY(!editor()->apply());
        QVERIFY(!editor()->save());
        // Yes to the apply question tries Apply again, which is refused again, so the editor stays
        // on snippet 1.
        MessageBox::queueAnswer(platform::Yes);
        openEditor(second);
        const QList<platform::ShownBox> &boxes = MessageBox::shown();
        // In order: Apply refused, Save refused, the apply question, Apply refused after Yes.
        QCOMPARE(boxes.size(), 4);
        for (int i : {0, 1, 3}) {
            QCOMPARE(boxes.at(i).icon, platform::Icon::Error);
            QVERIFY2(boxes.at(i).text.startsWith(refusal), qPrintable(boxes.at(i).text));
        }
        QCOMPARE(boxes.at(2).text, applyQuestion(1));
        // Nothing was written, the editor still holds snippet 1's text with
        // the character selected.
        QVERIFY(!QFile::exists(file));
        QCOMPARE(publication().stream(1), QByteArray("Price: "));
        QCOMPARE(editor()->number(), 1);
        QVERIFY(editor()->isModified());
        QCOMPARE(text->textCursor().selectedText(), QStringLiteral("\u2192"));
        // Removing the selected arrow leaves "5 € " followed by " 6"; Windows-1252 stores the euro
        // sign as byte 0x80, and the two spaces that stood around the arrow become adjacent.
        text->textCursor().removeSelectedText();
        QVERIFY(editor()->apply());
        QCOMPARE(publication().stream(1), QByteArray("Price: 5 \x80  6"));
    }

    void failedSaveKeepsEverything_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("the disk is full") << true;
        QTest::newRow("the folder is gone") << false;
    }

    void failedSaveKeepsEverything()
    {
        QFETCH(bool, fullDisk);
        QDir(folder_->path()).mkdir(QStringLiteral("sub"));
        const QString path = folder_->filePath(QStringLiteral("sub/old.txt"));
        // The old file has 2000 bytes, and 6000 more characters are typed, so the new text cannot
        // fit under the 4096-byte limit below.
        const QByteArray old(2000, 'o');
        composertest::writeBytes(path, old);
        SnippetUse *use = snippet(QFile::encodeName(path));
        openEditor(use);
        editor()->textArea()->insertPlainText(QString(6000, QLatin1Char('n')));
        workspace_->document().markSaved();
        // The size limit lasts only while this object exists; it is reset after the close so
        // cleanup is not affected.
        std::unique_ptr<composertest::FileSizeLimit> limit;
        if (fullDisk)
            limit = std::make_unique<composertest::FileSizeLimit>(4096);
        else
            QVERIFY(QDir(folder_->filePath(QStringLiteral("sub"))).removeRecursively());
        QVERIFY(!editor()->save());
        QVERIFY(!editor()->apply());
        // Yes to the closing question tries to save again; that save also fails, so the editor
        // stays open.
        MessageBox::queueAnswer(platform::Yes);
        editor()->close();
        limit.reset();
        const QStringList failed{QStringLiteral("Could not save file!")};
        // Failed save, failed apply, the closing question, then the failed save that its Yes set
        // off.
        QCOMPARE(shownTexts(), (QStringList{failed + failed + QStringList{closingQuestion(1)} + failed}));
        QCOMPARE(MessageBox::shown().constFirst().icon, platform::Icon::Error);
        QCOMPARE(editor()->fileLabel(), path);
        QVERIFY(editor()->isModified());
        QVERIFY(editor()->isVisible());
        QVERIFY(!publication().isModified());
        if (fullDisk) {
            // A full disk leaves the old file byte for byte, and no other file is left behind in
            // its folder.
            QCOMPARE(composertest::readBytes(path), old);
            QCOMPARE(QDir(folder_->filePath(QStringLiteral("sub"))).entryList(QDir::Files),
                     QStringList{QStringLiteral("old.txt")});
        }
    }

    void openFileLoadsWithoutApplying()
    {
        const QString path = folder_->filePath(QStringLiteral("opened.txt"));
        composertest::writeBytes(path, "from the file\n");
        openEditor(snippet("mine"));
        QTest::keyClicks(editor()->textArea(), QStringLiteral("X"));
        // Changes not yet kept are asked about first; Cancel opens nothing.
        MessageBox::queueAnswer(platform::Cancel);
        QTest::mouseClick(child<QToolButton>(editor(), "openBtn"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{closingQuestion(1)});
        QVERIFY(platform::FileDialog::requests().isEmpty());
        MessageBox::queueAnswer(platform::No);
        platform::FileDialog::queueName(path);
        QTest::mouseClick(child<QToolButton>(editor(), "openBtn"), Qt::LeftButton);
        QCOMPARE(platform::FileDialog::requests().constLast().kind, platform::FileRequest::Open);
        QCOMPARE(platform::FileDialog::requests().constLast().filter,
                 QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"));
        QCOMPARE(editor()->fileLabel(), path);
        QCOMPARE(editor()->textArea()->toPlainText(), QStringLiteral("from the file\n"));
        // Opening a file only loads it into the editor; the stream changes to the file's name only
        // on Apply.
        QCOMPARE(publication().stream(1), QByteArray("mine"));
        QVERIFY(editor()->apply());
        QCOMPARE(publication().stream(1), QFile::encodeName(path));
    }

    void doubleClickAnywhereOpensTheEditor_data()
    {
        // A null point means the box's centre; otherwise a positive x counts from the top-left
        // corner, anything else from the bottom-right.
        QTest::addColumn<QPoint>("from");  // from the box's top-left corner; negative from its bottom-right
        QTest::newRow("the middle") << QPoint(0, 0);
        QTest::newRow("near the top-left corner") << QPoint(2, 2);
        QTest::newRow("near the bottom-right corner") << QPoint(-2, -2);
    }

    void doubleClickAnywhereOpensTheEditor()
    {
        QFETCH(QPoint, from);
        SnippetUse *use = snippet("x");
        snippet("y", QPoint(400, 20));
        SnippetFrame *f = frame(use);
        const QRect box = f->box();
        // For example (2, 2) clicks at box.topLeft() + (2, 2), and (-2, -2) at box.bottomRight() -
        // (2, 2).
        const QPoint at = from.isNull() ? box.center() : from.x() > 0 ? box.topLeft() + from : box.bottomRight() + from;
        // The box is taken in the parent's coordinates, where the double click is sent, so clicks
        // near its edges are tested too.
        QTest::mouseDClick(f->parentWidget(), Qt::LeftButton, {}, at);
        QVERIFY(editor()->isVisible());
        QCOMPARE(editor()->number(), 1);
        QCOMPARE(publication().currentUse(), use);
        // Enter on a frame opens it too.
        editor()->close();
        // The frame of snippet 2's first use gets the focus, and Return there opens the editor on
        // number 2.
        SnippetFrame *other = frame(publication().usesOf(2).front());
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Return);
        QVERIFY(editor()->isVisible());
        QCOMPARE(editor()->number(), 2);
    }

    void geometryComesFromTheSettings_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QRect>("geometry");
        // With nothing stored the editor opens at 258, 174, sized 444 by 379.
        QTest::newRow("none") << QStringList{} << QRect(258, 174, 444, 379);
        QTest::newRow("all four") << QStringList{"1", "2", "300", "200"} << QRect(1, 2, 300, 200);
        // Each of these values is out of range: x -1 and y 501 both come back as 10, width 600 and
        // height -5 both as 500.
        QTest::newRow("out of range") << QStringList{"-1", "501", "600", "-5"} << QRect(10, 10, 500, 500);
        // Reading stops at the first missing value: y is missing, so y, width and height all take
        // their defaults though width and height are stored.
        QTest::newRow("stops at the first missing") << QStringList{"40", "", "300", "200"} << QRect(40, 174, 444, 379);
        // "wide" is no number, so width and height fall back to the defaults while x and y are
        // used.
        QTest::newRow("unreadable counts as missing") << QStringList{"40", "50", "wide", "200"}
                                                      << QRect(40, 50, 444, 379);
    }

    void geometryComesFromTheSettings()
    {
        QFETCH(QStringList, stored);
        QFETCH(QRect, geometry);
        const QString file = dir_.filePath(QStringLiteral("settings.ini"));
        {
            QSettings settings(file, QSettings::IniFormat);
            const char *names[] = {"Editorx", "Editory", "Editorw", "Editorh"};
            // Empty entries are not written at all; that is how a missing value is made.
            for (int i = 0; i < stored.size(); ++i)
                if (!stored[i].isEmpty())
                    settings.setValue(QStringLiteral("Settings/") + QLatin1String(names[i]), stored[i]);
        }
        // A Publication and document of its own are used instead of the fixture's workspace, so
        // only the settings file decides the geometry.
        Publication publication;
        composer::PublicationDocument document(publication);
        {
            // The editor lives only inside this block; its destruction writes the moved and
            // resized geometry back to the settings read below.
            StreamEditor editor(document, {});
            QCOMPARE(QRect(editor.pos(), editor.size()), geometry);
            editor.move(33, 44);
            editor.resize(320, 240);
        }
        QSettings settings(file, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Settings/Editorx")).toInt(), 33);
        QCOMPARE(settings.value(QStringLiteral("Settings/Editory")).toInt(), 44);
        QCOMPARE(settings.value(QStringLiteral("Settings/Editorw")).toInt(), 320);
        QCOMPARE(settings.value(QStringLiteral("Settings/Editorh")).toInt(), 240);
    }
};

QTEST_MAIN(StreamEditorTest)
#include "streameditor_test.moc"

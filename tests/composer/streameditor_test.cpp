// SPDX-License-Identifier: Apache-2.0
// The stream editor and the snippet windows it is opened from, as a user
// meets them in the workspace under the offscreen platform: windows found
// by their names, keys and mouse sent to them, every box and dialog
// answered through the seams.
#include "commands/document.h"
#include "composertest.h"
#include "editor/streameditor.h"
#include "engine/actions.h"
#include "model/publication.h"
#include "model/streamtext.h"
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

using composer::Publication;
using composer::SnippetUse;
using composertest::child;
using composertest::shownTexts;
using platform::MessageBox;

namespace {

QString applyQuestion(int number)
{
    return QStringLiteral("Data for snippet %1 has been modified\rApply changes ?").arg(number);
}

QString closingQuestion(int number)
{
    return QStringLiteral("Data for snippet %1 was changed\rSave before proceeding?").arg(number);
}

}  // namespace

class StreamEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        composertest::useSeams(dir_);
    }

    void init()
    {
        composertest::resetSeams();
        platform::KeyState::instance().clear();
        QFile::remove(dir_.filePath(QStringLiteral("settings.ini")));
        folder_ = std::make_unique<QTemporaryDir>();
        QSettings settings(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/initdir"), folder_->path());
        settings.sync();
        workspace_ = std::make_unique<Workspace>();
        workspace_->resize(1200, 800);
        workspace_->show();
        QVERIFY(QTest::qWaitForWindowExposed(workspace_.get()));
        QTest::mouseClick(child<QPushButton>(workspace_.get(), "AddPageBtn"), Qt::LeftButton);
    }

    void cleanup()
    {
        // Whatever a test left behind closes without questions.
        editor()->textArea()->document()->setModified(false);
        workspace_->document().markSaved();
        workspace_.reset();
        QCOMPARE(platform::unansweredModals(), 0);
    }

    void applyPutsTheTextIntoTheStream()
    {
        SnippetUse *use = snippet("");
        workspace_->document().markSaved();
        openEditor(use);
        StreamEditor *e = editor();
        QVERIFY(e->isVisible());
        QCOMPARE(e->windowTitle(), QStringLiteral("Stream editor"));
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
        QTest::mouseClick(child<QToolButton>(e, "applyBtn"), Qt::LeftButton);
        QCOMPARE(publication().stream(1), QByteArray("Hello\r\nWorld"));
        QVERIFY(publication().isModified());
        QVERIFY(!e->isModified());
        QCOMPARE(child<QLabel>(frame(use), "streamText")->text(), QStringLiteral("Hello\nWorld"));
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void openingAnotherSnippetAsksToApply_data()
    {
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
        MessageBox::queueAnswer(answer);
        openEditor(second);
        QCOMPARE(shownTexts(), QStringList{applyQuestion(1)});
        QCOMPARE(MessageBox::shown().constFirst().icon, platform::Icon::Question);
        QCOMPARE(MessageBox::shown().constFirst().buttons, platform::Yes | platform::No);
        QCOMPARE(publication().stream(1), firstStream);
        QCOMPARE(editor()->textArea()->toPlainText(), QStringLiteral("two"));
        QCOMPARE(editor()->number(), 2);
        QVERIFY(!editor()->isModified());
        QCOMPARE(publication().currentNumber(), 2);
        QCOMPARE(publication().currentUse(), second);
        // Opening it again asks nothing: the answer settled the changes.
        MessageBox::clearShown();
        openEditor(first);
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(editor()->textArea()->toPlainText(), QString::fromLatin1(firstStream));
    }

    void caretIsRememberedPerSnippet()
    {
        SnippetUse *first = snippet("abcdef");
        SnippetUse *second = snippet("wxyz", QPoint(400, 20));
        QPlainTextEdit *text = editor()->textArea();
        // The first time the caret goes one character before the end.
        openEditor(first);
        QCOMPARE(text->textCursor().position(), 5);
        QTextCursor caret = text->textCursor();
        caret.setPosition(2);
        text->setTextCursor(caret);
        openEditor(second);
        QCOMPARE(text->textCursor().position(), 3);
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
        QByteArray lines;
        for (int i = 0; i < 200; ++i)
            lines += "line " + QByteArray::number(i) + "\r\n";
        const QByteArray longLine(500, 'x');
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
        use->setCaret(caret);
        openEditor(use);
        if (reopened) {
            sideways->setValue(sideways->maximum());
            editor()->close();
            openEditor(use);
        }
        QVERIFY(editor()->isVisible());
        // The caret stands on the long line, so the text is wider than the view.
        QVERIFY(sideways->maximum() > 0);
        QCOMPARE(sideways->value(), 0);
        const QRect line = text->cursorRect();
        QVERIFY2(line.top() >= 0 && line.bottom() < text->viewport()->height(),
                 qPrintable(QStringLiteral("caret at %1..%2 in a view %3 high")
                                .arg(line.top())
                                .arg(line.bottom())
                                .arg(text->viewport()->height())));
        if (caret >= 0)
            QCOMPARE(text->textCursor().position(), caret);
    }

    void savingThenApplyingMakesTheStreamTheFile()
    {
        SnippetUse *use = snippet("inline text");
        openEditor(use);
        StreamEditor *e = editor();
        QTest::keyClicks(e->textArea(), QStringLiteral("!"));
        const QString saved = folder_->filePath(QStringLiteral("saved.txt"));
        platform::FileDialog::queueName(saved);
        QTest::mouseClick(child<QToolButton>(e, "saveBtn"), Qt::LeftButton);
        const platform::FileRequest request = platform::FileDialog::requests().constLast();
        QCOMPARE(request.kind, platform::FileRequest::Save);
        QCOMPARE(request.filter, QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"));
        QCOMPARE(request.folder, folder_->path());
        QCOMPARE(composertest::readBytes(saved), QByteArray("inline tex!t"));
        QCOMPARE(e->fileLabel(), saved);
        QVERIFY(!e->isModified());
        // Saving alone leaves the snippet's stream as it was.
        QCOMPARE(publication().stream(1), QByteArray("inline text"));
        QTest::mouseClick(child<QToolButton>(e, "applyBtn"), Qt::LeftButton);
        QCOMPARE(publication().stream(1), QFile::encodeName(saved));
        QCOMPARE(child<QLabel>(frame(use), "streamText")->text(), QStringLiteral("inline tex!t"));
        // From now on the save button writes that file without asking.
        QTest::keyClicks(e->textArea(), QStringLiteral("?"));
        QTest::mouseClick(child<QToolButton>(e, "saveBtn"), Qt::LeftButton);
        QCOMPARE(platform::FileDialog::requests().size(), 1);
        QCOMPARE(composertest::readBytes(saved), QByteArray("inline tex!?t"));
        QCOMPARE(child<QLabel>(frame(use), "streamText")->text(), QStringLiteral("inline tex!?t"));
    }

    void picturesArePreviewedAndRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("jpegData");
        QTest::addColumn<bool>("shown");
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
        openEditor(text);
        SnippetUse *use = snippet(QFile::encodeName(path), QPoint(30, 200));
        SnippetFrame *f = frame(use);
        auto *picture = child<QLabel>(f, "streamPicture");
        QVERIFY(picture->isVisible());
        QVERIFY(!child<QLabel>(f, "streamText")->isVisible());
        QCOMPARE(!picture->pixmap().isNull(), shown);
        // A picture the engine draws shows at the size it prints, from the
        // drop's corner; others keep the window they were dropped as.
        QVERIFY2((f->geometry().topLeft() - QPoint(30, 200)).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(f->geometry().x()).arg(f->geometry().y())));
        if (shown)
            QCOMPARE(f->geometry(), composer::pixelsOf(publication().inchesOf(use), f->scale()));
        else
            QCOMPARE(f->geometry(), composer::placedPixels(publication().inchesOf(use), f->scale()));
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
        QCOMPARE(composertest::readBytes(path).isEmpty(), false);
    }

    void closeQuestion_data()
    {
        QTest::addColumn<bool>("onFile");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("fileBytes");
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
        QTest::keyClick(editor()->textArea(), Qt::Key_End);
        QTest::keyClicks(editor()->textArea(), QStringLiteral("X"));
        workspace_->document().markSaved();
        MessageBox::queueAnswer(answer);
        editor()->close();
        QCOMPARE(shownTexts(), QStringList{closingQuestion(1)});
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
        QTest::keyClicks(editor()->textArea(), QStringLiteral("X"));
        // Hidden, as "Minimize to tray" hides it, its changes still count.
        editor()->hide();
        const QString pdf = folder_->filePath(QStringLiteral("out.pdf"));
        platform::FileDialog::queueName(pdf);
        MessageBox::queueAnswer(platform::Cancel);
        QTest::mouseClick(child<QPushButton>(workspace_.get(), "generatePDF"), Qt::LeftButton);
        QCOMPARE(shownTexts(),
                 (QStringList{closingQuestion(1), QStringLiteral("The editor should be closed before any saving")}));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(editor()->isVisible());
        // Quitting: the editor's Cancel keeps the program open, before the
        // publication's own question is asked.
        MessageBox::clearShown();
        MessageBox::queueAnswer(platform::Cancel);
        QVERIFY(!workspace_->close());
        QCOMPARE(shownTexts(), QStringList{closingQuestion(1)});
        // Its Yes applies, and then the publication's question follows.
        MessageBox::clearShown();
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
        const QString refusal = platform::describeCharacter(QStringLiteral("\u2192"));
        const QString file = folder_->filePath(QStringLiteral("never.txt"));
        platform::FileDialog::queueName(file);
        QVERIFY(!editor()->apply());
        QVERIFY(!editor()->save());
        MessageBox::queueAnswer(platform::Yes);
        openEditor(second);
        const QList<platform::ShownBox> &boxes = MessageBox::shown();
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
        const QByteArray old(2000, 'o');
        composertest::writeBytes(path, old);
        SnippetUse *use = snippet(QFile::encodeName(path));
        openEditor(use);
        editor()->textArea()->insertPlainText(QString(6000, QLatin1Char('n')));
        workspace_->document().markSaved();
        std::unique_ptr<composertest::FileSizeLimit> limit;
        if (fullDisk)
            limit = std::make_unique<composertest::FileSizeLimit>(4096);
        else
            QVERIFY(QDir(folder_->filePath(QStringLiteral("sub"))).removeRecursively());
        QVERIFY(!editor()->save());
        QVERIFY(!editor()->apply());
        MessageBox::queueAnswer(platform::Yes);
        editor()->close();
        limit.reset();
        const QStringList failed{QStringLiteral("Could not save file!")};
        QCOMPARE(shownTexts(), (QStringList{failed + failed + QStringList{closingQuestion(1)} + failed}));
        QCOMPARE(MessageBox::shown().constFirst().icon, platform::Icon::Error);
        QCOMPARE(editor()->fileLabel(), path);
        QVERIFY(editor()->isModified());
        QVERIFY(editor()->isVisible());
        QVERIFY(!publication().isModified());
        if (fullDisk) {
            QCOMPARE(composertest::readBytes(path), old);
            QCOMPARE(QDir(folder_->filePath(QStringLiteral("sub"))).entryList(QDir::Files),
                     QStringList{QStringLiteral("old.txt")});
        }
    }

    void replaceFindsWhatItsOptionsSay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("result");  // empty: not found
        QTest::newRow("ignores case") << "A cat, a Cat" << 0 << 0 << "CAT" << false << false << "A dog, a Cat";
        QTest::newRow("matches case") << "A cat, a Cat" << 0 << 0 << "Cat" << true << false << "A cat, a dog";
        QTest::newRow("whole word skips parts") << "concat cat" << 0 << 0 << "cat" << false << true << "concat dog";
        QTest::newRow("part of a word") << "concat cat" << 0 << 0 << "cat" << false << false << "condog cat";
        QTest::newRow("from after the selection") << "cat cat" << 1 << 2 << "cat" << false << false << "cat dog";
        QTest::newRow("the selected match") << "cat cat" << 4 << 7 << "cat" << false << false << "cat dog";
        QTest::newRow("nothing after the selection") << "cat dog" << 1 << 2 << "cat" << false << false << "";
        QTest::newRow("case not matched") << "Cat" << 0 << 0 << "cat" << true << false << "";
    }

    void replaceFindsWhatItsOptionsSay()
    {
        QFETCH(QString, text);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(QString, what);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QString, result);
        openEditor(snippet(text.toLatin1()));
        QPlainTextEdit *area = editor()->textArea();
        QTextCursor cursor = area->textCursor();
        cursor.setPosition(selectionStart);
        cursor.setPosition(selectionEnd, QTextCursor::KeepAnchor);
        area->setTextCursor(cursor);
        QTest::mouseClick(child<QToolButton>(editor(), "replaceBtn"), Qt::LeftButton);
        auto *dialog = child<QDialog>(editor(), "replaceDialog");
        QVERIFY(dialog->isVisible());
        child<QLineEdit>(dialog, "findText")->setText(what);
        child<QLineEdit>(dialog, "replaceText")->setText(QStringLiteral("dog"));
        child<QCheckBox>(dialog, "matchCase")->setChecked(matchCase);
        child<QCheckBox>(dialog, "wholeWord")->setChecked(wholeWord);
        QTest::mouseClick(child<QPushButton>(dialog, "replaceOnceBtn"), Qt::LeftButton);
        if (result.isEmpty()) {
            QCOMPARE(shownTexts(), QStringList{QStringLiteral("Could not find \"") + what +
                                               QStringLiteral("\" in snippet stream")});
            QCOMPARE(MessageBox::shown().constFirst().icon, platform::Icon::Error);
            QCOMPARE(area->toPlainText(), text);
            QVERIFY(!editor()->isModified());
            return;
        }
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(area->toPlainText(), result);
        // The replacement is selected.
        QCOMPARE(area->textCursor().selectedText(), QStringLiteral("dog"));
        QCOMPARE(area->textCursor().selectionStart(), result.indexOf(QStringLiteral("dog")));
        QVERIFY(editor()->isModified());
    }

    void findSearchesOnAndSaysNothing()
    {
        openEditor(snippet("Cat cat cat"));
        QPlainTextEdit *area = editor()->textArea();
        // The caret alone is no selection: the search starts at the top.
        QTest::keyClick(area, Qt::Key_End);
        QTest::mouseClick(child<QToolButton>(editor(), "findBtn"), Qt::LeftButton);
        auto *dialog = child<QDialog>(editor(), "findDialog");
        // It opens at the text area's top-right corner.
        const QPoint corner = area->mapToGlobal(QPoint(area->width(), 0));
        QCOMPARE(dialog->frameGeometry().topRight() + QPoint(1, 0), corner);
        child<QLineEdit>(dialog, "findText")->setText(QStringLiteral("cat"));
        auto *next = child<QPushButton>(dialog, "findNextBtn");
        QList<int> found;
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(next, Qt::LeftButton);
            found << area->textCursor().selectionStart();
        }
        // Always case-sensitive; at the end nothing happens, and nothing is
        // said.
        QCOMPARE(found, (QList<int>{4, 8, 8}));
        QVERIFY(MessageBox::shown().isEmpty());
        // The replace dialog's find button says so instead.
        QTest::mouseClick(child<QToolButton>(editor(), "replaceBtn"), Qt::LeftButton);
        auto *replace = child<QDialog>(editor(), "replaceDialog");
        child<QLineEdit>(replace, "findText")->setText(QStringLiteral("cat"));
        QTest::mouseClick(child<QPushButton>(replace, "findNextBtn"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Could not find \"cat\" in snippet stream")});
        // Replace all replaces one occurrence per press.
        QTextCursor top = area->textCursor();
        top.setPosition(0);
        area->setTextCursor(top);
        child<QLineEdit>(replace, "replaceText")->setText(QStringLiteral("dog"));
        child<QCheckBox>(replace, "matchCase")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(replace, "replaceAllBtn"), Qt::LeftButton);
        QCOMPARE(area->toPlainText(), QStringLiteral("Cat dog cat"));
    }

    void copyFromFilePastesTheSelection_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a selection") << 5 << "[first\nsecond]";
        QTest::newRow("nothing selected") << 0 << "[clipboard]";
    }

    void copyFromFilePastesTheSelection()
    {
        QFETCH(int, selected);
        QFETCH(QString, expected);
        const QString other = folder_->filePath(QStringLiteral("other.txt"));
        composertest::writeBytes(other, "first\r\nsecond\r\nthird\r\n");
        openEditor(snippet("[]"));
        QApplication::clipboard()->setText(QStringLiteral("clipboard"));
        platform::FileDialog::queueName(other);
        QFont shownIn;
        platform::queueModalHandler([&](QDialog &dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Copy from another file..."));
            auto *text = child<QPlainTextEdit>(&dialog, "copyText");
            shownIn = text->font();
            QTextCursor cursor = text->textCursor();
            cursor.setPosition(selected ? 0 : 3);
            if (selected)
                cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
            cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
            if (!selected)
                cursor.clearSelection();
            text->setTextCursor(cursor);
            QTest::mouseClick(child<QToolButton>(&dialog, "copyCloseBtn"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(editor(), "copyFromFileBtn"), Qt::LeftButton);
        QCOMPARE(editor()->textArea()->toPlainText(), expected);
        QCOMPARE(shownIn, editor()->textArea()->font());
        // The clipboard keeps what was pasted.
        QCOMPARE(QApplication::clipboard()->text(), expected.mid(1, expected.size() - 2));
        // A cancelled file dialog pastes nothing.
        platform::FileDialog::queueName(QString());
        QTest::mouseClick(child<QToolButton>(editor(), "copyFromFileBtn"), Qt::LeftButton);
        QCOMPARE(editor()->textArea()->toPlainText(), expected);
    }

    void largeStreamsAreShownOnlyToRead_data()
    {
        QTest::addColumn<bool>("inFile");
        QTest::newRow("a file") << true;
        QTest::newRow("inline text from a sim") << false;
    }

    void largeStreamsAreShownOnlyToRead()
    {
        QFETCH(bool, inFile);
        const QString path = folder_->filePath(QStringLiteral("large.txt"));
        QByteArray large;
        for (int i = 0; large.size() < 80000; ++i)
            large += "line " + QByteArray::number(i) + "\r\n";
        composertest::writeBytes(path, large);
        const QByteArray stream = inFile ? QFile::encodeName(path) : large;
        openEditor(snippet(stream));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Large files cannot be used!")});
        QCOMPARE(MessageBox::shown().constFirst().icon, platform::Icon::Question);
        StreamEditor *e = editor();
        QVERIFY(e->isVisible());
        QCOMPARE(e->textArea()->document()->characterCount() - 1, composer::editorCapacity);
        QVERIFY(e->textArea()->isReadOnly());
        // Keeping the part would cut the file short: nothing keeps it.
        for (const char *name : {"applyBtn", "saveBtn", "replaceBtn", "copyFromFileBtn"})
            QVERIFY2(!child<QToolButton>(e, name)->isEnabled(), name);
        QVERIFY(!e->apply());
        QVERIFY(!e->save());
        e->close();
        QVERIFY(!e->isVisible());
        QCOMPARE(composertest::readBytes(path), large);
        QCOMPARE(publication().stream(1), stream);
    }

    void textNeverGrowsBeyondTheEditor()
    {
        openEditor(snippet(QByteArray(composer::editorCapacity - 3, 'a')));
        QPlainTextEdit *area = editor()->textArea();
        QApplication::clipboard()->setText(QStringLiteral("0123456789"));
        QTest::keyClick(area, Qt::Key_End);
        editor()->paste();
        QCOMPARE(area->toPlainText().right(4), QStringLiteral("a012"));
        QTest::keyClicks(area, QStringLiteral("xyz"));
        QCOMPARE(area->document()->characterCount() - 1, composer::editorCapacity);
        // A selection makes room for what replaces it.
        QTest::keyClick(area, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClicks(area, QStringLiteral("Z"));
        QCOMPARE(area->toPlainText().right(4), QStringLiteral("a01Z"));
    }

    void statementsAreInsertedUntilTheDialogCloses()
    {
        SnippetUse *use = snippet("ab");
        openEditor(use);
        StreamEditor *e = editor();
        auto *button = child<QToolButton>(e, "insertPdfBtn");
        // The workspace gives its editor the statements dialog; without a
        // source the command is off.
        QVERIFY(button->isEnabled());
        e->setStatementSource({});
        QVERIFY(!button->isEnabled());
        QList<composer::Inches> asked;
        QList<QWidget *> parents;
        QStringList rounds{QStringLiteral("pdf(\" /F6 12 Tf 14 TL \")\n"), QString(), QStringLiteral("\r\nL1\r\n")};
        e->setStatementSource([&](QWidget *parent, const composer::Inches &at) -> std::optional<QString> {
            parents << parent;
            asked << at;
            if (rounds.isEmpty())
                return std::nullopt;
            return rounds.takeFirst();
        });
        QVERIFY(button->isEnabled());
        // The caret sits between a and b; the b is selected and replaced.
        QTextCursor cursor = e->textArea()->textCursor();
        cursor.setPosition(1);
        cursor.setPosition(2, QTextCursor::KeepAnchor);
        e->textArea()->setTextCursor(cursor);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(asked.size(), 4);
        QCOMPARE(parents, QList<QWidget *>(4, e));
        const composer::Inches inches = publication().inchesOf(use);
        for (const composer::Inches &at : asked)
            QVERIFY(at.x == inches.x && at.y == inches.y && at.width == inches.width && at.height == inches.height);
        QCOMPARE(e->textArea()->toPlainText(), QStringLiteral("apdf(\" /F6 12 Tf 14 TL \")\n\nL1\n"));
        QVERIFY(e->apply());
        QCOMPARE(publication().stream(1), QByteArray("apdf(\" /F6 12 Tf 14 TL \")\r\n\r\nL1\r\n"));
    }

    void bytesSurviveTheEditor_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray high;
        for (int b = 0x20; b <= 0xFF; ++b)
            high += char(b);
        QTest::newRow("CR LF lines") << QByteArray("one\r\n" + high + "\r\nthree\r\n");
        QTest::newRow("LF lines") << QByteArray("one\n" + high + "\nthree");
        QTest::newRow("no line end") << high;
        QTest::newRow("no-break space and tab") << QByteArray("a\xA0\tb\r\n");
    }

    void bytesSurviveTheEditor()
    {
        QFETCH(QByteArray, bytes);
        const QString path = folder_->filePath(QStringLiteral("bytes.txt"));
        composertest::writeBytes(path, bytes);
        openEditor(snippet(QFile::encodeName(path)));
        QTest::keyClick(editor()->textArea(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor()->textArea(), QStringLiteral("+"));
        QTest::keyClick(editor()->textArea(), Qt::Key_Backspace);
        QVERIFY(editor()->save());
        QCOMPARE(composertest::readBytes(path), bytes);
        // The same text inline comes back as the same bytes too.
        publication().setStream(1, bytes);
        openEditor(publication().usesOf(1).front());
        QTest::keyClicks(editor()->textArea(), QStringLiteral("+"));
        QTest::keyClick(editor()->textArea(), Qt::Key_Backspace);
        QVERIFY(editor()->apply());
        QCOMPARE(publication().stream(1), bytes);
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
        QCOMPARE(publication().stream(1), QByteArray("mine"));
        QVERIFY(editor()->apply());
        QCOMPARE(publication().stream(1), QFile::encodeName(path));
    }

    void doubleClickAnywhereOpensTheEditor_data()
    {
        QTest::addColumn<QString>("part");
        for (const char *part : {"caption", "streamText", "bottomBar", "snippetNumber", "SnippetFrame"})
            QTest::newRow(part) << QString::fromLatin1(part);
    }

    void doubleClickAnywhereOpensTheEditor()
    {
        QFETCH(QString, part);
        SnippetUse *use = snippet("x");
        snippet("y", QPoint(400, 20));
        SnippetFrame *f = frame(use);
        QWidget *target = part == QLatin1String("SnippetFrame") ? f : child<QWidget>(f, part.toLatin1().constData());
        QTest::mouseDClick(target, Qt::LeftButton, {}, part == QLatin1String("SnippetFrame") ? QPoint(1, 60) : QPoint());
        QVERIFY(editor()->isVisible());
        QCOMPARE(editor()->number(), 1);
        QCOMPARE(publication().currentUse(), use);
        // The edit button opens it too.
        editor()->close();
        QTest::mouseClick(child<QToolButton>(frame(publication().usesOf(2).front()), "editBtn"), Qt::LeftButton);
        QVERIFY(editor()->isVisible());
        QCOMPARE(editor()->number(), 2);
    }

    void geometryComesFromTheSettings_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("none") << QStringList{} << QRect(258, 174, 444, 379);
        QTest::newRow("all four") << QStringList{"1", "2", "300", "200"} << QRect(1, 2, 300, 200);
        QTest::newRow("out of range") << QStringList{"-1", "501", "600", "-5"} << QRect(10, 10, 500, 500);
        QTest::newRow("stops at the first missing") << QStringList{"40", "", "300", "200"} << QRect(40, 174, 444, 379);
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
            for (int i = 0; i < stored.size(); ++i)
                if (!stored[i].isEmpty())
                    settings.setValue(QStringLiteral("Settings/") + QLatin1String(names[i]), stored[i]);
        }
        Publication publication;
        composer::PublicationDocument document(publication);
        {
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

    void commandsAsTheUserSeesThem()
    {
        openEditor(snippet("text"));
        StreamEditor *e = editor();
        QStringList entries;
        for (QAction *a : e->menu()->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(entries, (QStringList{"&Copy", "&Paste", "C&ut", "De&lete", "Co&py from file...", "-", "&Find...",
                                       "&Replace...", "&Font...", "&Open", "&Save...", "-", "&Insert PDF cmds..."}));
        const QList<QPair<const char *, QString>> hints{
            {"copyFromFileBtn", "Copy selection from file ..."},
            {"findBtn", "Find ..."},
            {"replaceBtn", "Replace ..."},
            {"fontBtn", "Change font  ..."},
            {"openBtn", "Open file ..."},
            {"saveBtn", "Save file "},
            {"stayOnTopBox", "If checked, the editor will be always visible"},
            {"insertPdfBtn", "Insert PDF statment for fonts, etc."},
            {"applyBtn", "Apply changes made to this stream"}};
        for (const auto &[name, hint] : hints) {
            QWidget *w = child<QWidget>(e, name);
            QCOMPARE(w->toolTip(), hint);
            QCOMPARE(w->accessibleDescription(), hint);
        }
        QPlainTextEdit *area = e->textArea();
        QCOMPARE(area->font().pixelSize(), 13);
        QCOMPARE(area->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Clipboard commands act on the selection.
        QTextCursor cursor = area->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(2, QTextCursor::KeepAnchor);
        area->setTextCursor(cursor);
        child<QAction>(e->menu(), "cutAction")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("te"));
        QCOMPARE(area->toPlainText(), QStringLiteral("xt"));
        cursor.setPosition(2);
        area->setTextCursor(cursor);
        child<QAction>(e->menu(), "pasteAction")->trigger();
        cursor.setPosition(0);
        cursor.setPosition(1, QTextCursor::KeepAnchor);
        area->setTextCursor(cursor);
        child<QAction>(e->menu(), "deleteAction")->trigger();
        QCOMPARE(area->toPlainText(), QStringLiteral("tte"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("te"));
        // The font dialog changes how the text is shown, nothing else.
        QFont chosen = area->font();
        chosen.setPointSize(21);
        platform::queueModalHandler([&](QDialog &dialog) {
            auto &fonts = static_cast<QFontDialog &>(dialog);
            fonts.setCurrentFont(chosen);
            fonts.accept();
        });
        child<QAction>(e->menu(), "fontAction")->trigger();
        QCOMPARE(area->font().pointSize(), 21);
        QCOMPARE(area->toPlainText(), QStringLiteral("tte"));
        // Stay on top keeps the editor shown above the others.
        child<QCheckBox>(e, "stayOnTopBox")->setChecked(true);
        QVERIFY(e->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(e->isVisible());
        child<QCheckBox>(e, "stayOnTopBox")->setChecked(false);
        QVERIFY(!e->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(e->isVisible());
    }

private:
    Publication &publication() { return workspace_->publication(); }
    StreamEditor *editor() { return workspace_->editor(); }

    // A new snippet on the current page with the stream given.
    SnippetUse *snippet(const QByteArray &stream, QPoint at = QPoint(20, 20))
    {
        auto *pages = child<PageTabs>(workspace_.get(), "pages");
        const auto *tab = static_cast<PageTab *>(pages->widget(publication().currentPageIndex()));
        return workspace_->document().dropFile(stream, composer::inchesOf(QRect(at, composer::droppedSnippetSize), tab->scale()));
    }

    SnippetFrame *frame(SnippetUse *use)
    {
        SnippetFrame *f = workspace_->pageArea().frameOf(use);
        if (!f)
            qFatal("no window for the snippet");
        return f;
    }

    // The user double-clicks the snippet window's bottom bar.
    void openEditor(SnippetUse *use)
    {
        QTest::mouseDClick(child<QWidget>(frame(use), "bottomBar"), Qt::LeftButton);
    }

    QTemporaryDir dir_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<Workspace> workspace_;
};

QTEST_MAIN(StreamEditorTest)
#include "streameditor_test.moc"

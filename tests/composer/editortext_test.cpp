// SPDX-License-Identifier: Apache-2.0
// The text in the stream editor, as a user meets it in the workspace under
// the offscreen platform: what fits into it, which bytes survive it,
// finding and replacing in it, copying into it from another file and
// inserting statements, and its commands as the user sees them. Every box
// and dialog is answered through the seams.
#include "composertest.h"
#include "editorfixture.h"
#include "model/streamtext.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/modal.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using composer::Publication;
using composer::SnippetUse;
using composertest::child;
using composertest::shownTexts;
using platform::MessageBox;

// Each test slot runs between init and cleanup, so every test gets its own workspace and temporary
// folder; the fixture is inherited privately, which keeps its helpers for these slots alone.
class EditorTextTest : public QObject, private EditorFixture {
    Q_OBJECT

private slots:
    // Runs once, before the first init. The seams are pointed at dir_, the same folder where
    // openWorkspace writes settings.ini, so that folder must exist before any workspace opens.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        composertest::useSeams(dir_);
    }

    // A workspace whose window never showed fails here, not somewhere inside the test body.
    void init() { QVERIFY(openWorkspace()); }

    // Paired with init, so no workspace outlives its test and the next init always builds a new
    // one.
    void cleanup() { closeWorkspace(); }

    // The selection columns are character offsets for the cursor's anchor and position; equal
    // values leave only a caret. Each row replaces its match with "dog".
    void replaceFindsWhatItsOptionsSay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("result");  // empty: not found
        // With matchCase off, "CAT" matches the first "cat" at offset 2, and the later "Cat" is
        // left alone.
        QTest::newRow("ignores case") << "A cat, a Cat" << 0 << 0 << "CAT" << false << false << "A dog, a Cat";
        QTest::newRow("matches case") << "A cat, a Cat" << 0 << 0 << "Cat" << true << false << "A cat, a dog";
        // With wholeWord on, the "cat" inside "concat" is skipped and the separate word at offset
        // 7 is replaced.
        QTest::newRow("whole word skips parts") << "concat cat" << 0 << 0 << "cat" << false << true << "concat dog";
        QTest::newRow("part of a word") << "concat cat" << 0 << 0 << "cat" << false << false << "condog cat";
        // The selection covers offsets 1 to 2, so the search starts at 2 and the first match it
        // finds is the second "cat" at 4.
        QTest::newRow("from after the selection") << "cat cat" << 1 << 2 << "cat" << false << false << "cat dog";
        // The selection 4 to 7 is exactly a match, and that selected match is replaced rather than
        // skipped.
        QTest::newRow("the selected match") << "cat cat" << 4 << 7 << "cat" << false << false << "cat dog";
        // The only "cat" starts at 0, before the selection ends at 2, so nothing is found and the
        // text stays unchanged.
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
        // The anchor is set first and the position is moved with KeepAnchor, which selects from
        // selectionStart to selectionEnd.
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
        // For the failure rows the test expects one error box that names the searched text, an
        // unchanged text and an editor that is still unmodified.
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
        // "dog" appears once in every expected result, so indexOf gives the exact offset where the
        // replacement must start.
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
        // A QRect's topRight is at left + width − 1, so one pixel is added to meet the mapped
        // point at x = width.
        QCOMPARE(dialog->frameGeometry().topRight() + QPoint(1, 0), corner);
        child<QLineEdit>(dialog, "findText")->setText(QStringLiteral("cat"));
        auto *next = child<QPushButton>(dialog, "findNextBtn");
        QList<int> found;
        // In "Cat cat cat" the words start at 0, 4 and 8. The first two presses select 4 and 8,
        // and the third press finds nothing after 8, so the selection stays at 8.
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
        // The selection from the find dialog still covers offsets 8 to 11, and no "cat" follows
        // it, so this search fails and says so.
        QTest::mouseClick(child<QPushButton>(replace, "findNextBtn"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Could not find \"cat\" in snippet stream")});
        // Replace all replaces one occurrence per press.
        QTextCursor top = area->textCursor();
        // Putting the caret at 0 with no selection restarts the search from the top. With
        // matchCase on, the first hit is at 4, and only that one is replaced.
        top.setPosition(0);
        area->setTextCursor(top);
        child<QLineEdit>(replace, "replaceText")->setText(QStringLiteral("dog"));
        child<QCheckBox>(replace, "matchCase")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(replace, "replaceAllBtn"), Qt::LeftButton);
        QCOMPARE(area->toPlainText(), QStringLiteral("Cat dog cat"));
    }

    void copyFromFilePastesTheSelection_data()
    {
        // selected is only tested for zero. Any nonzero value selects from the start of the first
        // line to the end of the second line. Zero leaves a bare caret at offset 3, and the
        // clipboard's text is pasted instead.
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a selection") << 5 << "[first\nsecond]";
        QTest::newRow("nothing selected") << 0 << "[clipboard]";
    }

    void copyFromFilePastesTheSelection()
    {
        QFETCH(int, selected);
        QFETCH(QString, expected);
        // The other file uses CR LF, but the expected paste holds "\n" only, so the line ends
        // reach the text area as line feeds.
        const QString other = folder_->filePath(QStringLiteral("other.txt"));
        composertest::writeBytes(other, "first\r\nsecond\r\nthird\r\n");
        openEditor(snippet("[]"));
        QApplication::clipboard()->setText(QStringLiteral("clipboard"));
        platform::FileDialog::queueName(other);
        QFont shownIn;
        // The handler plays the user inside the modal copy dialog. It records the dialog's font so
        // the test can check that the file is shown in the editor's own font.
        platform::queueModalHandler([&](QDialog &dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Copy from another file..."));
            auto *text = child<QPlainTextEdit>(&dialog, "copyText");
            shownIn = text->font();
            QTextCursor cursor = text->textCursor();
            // With a selection, the cursor starts at 0, moves down one line and then to the end of
            // that line. Without one, it starts at 3, and the selection made by EndOfLine is
            // cleared again.
            cursor.setPosition(selected ? 0 : 3);
            if (selected)
                cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
            cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
            if (!selected)
                cursor.clearSelection();
            text->setTextCursor(cursor);
            QTest::mouseClick(child<QToolButton>(&dialog, "copyCloseBtn"), Qt::LeftButton);
        });
        // The queued answers have been used by the time the click returns, so the checks below see
        // the pasted text.
        QTest::mouseClick(child<QToolButton>(editor(), "copyFromFileBtn"), Qt::LeftButton);
        QCOMPARE(editor()->textArea()->toPlainText(), expected);
        QCOMPARE(shownIn, editor()->textArea()->font());
        // The clipboard keeps what was pasted.
        QCOMPARE(QApplication::clipboard()->text(), expected.mid(1, expected.size() - 2));
        // A cancelled file dialog pastes nothing.
        platform::FileDialog::queueName(QString());
        QTest::mouseClick(child<QToolButton>(editor(), "copyFromFileBtn"), Qt::LeftButton);
        // The text still equals expected, so the cancelled dialog left it untouched.
        QCOMPARE(editor()->textArea()->toPlainText(), expected);
    }

    void largeStreamsAreShownOnlyToRead_data()
    {
        // true gives a stream that names the large file; false puts the same bytes inline as the
        // stream.
        QTest::addColumn<bool>("inFile");
        QTest::newRow("a file") << true;
        QTest::newRow("inline text from a sim") << false;
    }

    void largeStreamsAreShownOnlyToRead()
    {
        QFETCH(bool, inFile);
        const QString path = folder_->filePath(QStringLiteral("large.txt"));
        QByteArray large;
        // The size is checked before each append, so the text passes 80000 bytes by at most one
        // "line N\r\n".
        for (int i = 0; large.size() < 80000; ++i)
            large += "line " + QByteArray::number(i) + "\r\n";
        composertest::writeBytes(path, large);
        // encodeName turns the path into the local 8-bit bytes that a file-naming stream holds.
        const QByteArray stream = inFile ? QFile::encodeName(path) : large;
        openEditor(snippet(stream));
        // The warning is a question box that the seam answers, and the editor still opens
        // afterwards.
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Large files cannot be used!")});
        QCOMPARE(MessageBox::shown().constFirst().icon, platform::Icon::Question);
        StreamEditor *e = editor();
        QVERIFY(e->isVisible());
        // characterCount includes the closing paragraph separator, so subtracting one gives the
        // shown characters: exactly editorCapacity, which means the text was cut.
        QCOMPARE(e->textArea()->document()->characterCount() - 1, composer::editorCapacity);
        QVERIFY(e->textArea()->isReadOnly());
        // Keeping the part would cut the file short: nothing keeps it.
        for (const char *name : {"applyBtn", "saveBtn", "replaceBtn", "copyFromFileBtn"})
            QVERIFY2(!child<QToolButton>(e, name)->isEnabled(), name);
        // Both apply and save refuse, returning false just as the disabled buttons suggest.
        QVERIFY(!e->apply());
        QVERIFY(!e->save());
        e->close();
        QVERIFY(!e->isVisible());
        // The file's bytes and the stream are unchanged; in a fresh workspace the first dropped
        // snippet is checked as stream 1.
        QCOMPARE(composertest::readBytes(path), large);
        QCOMPARE(publication().stream(1), stream);
    }

    void textNeverGrowsBeyondTheEditor()
    {
        // The text starts 3 characters short of capacity, so only 3 more characters fit.
        openEditor(snippet(QByteArray(composer::editorCapacity - 3, 'a')));
        QPlainTextEdit *area = editor()->textArea();
        QApplication::clipboard()->setText(QStringLiteral("0123456789"));
        QTest::keyClick(area, Qt::Key_End);
        // Of the ten clipboard characters only "012" fit, so the text now ends in "a012".
        editor()->paste();
        QCOMPARE(area->toPlainText().right(4), QStringLiteral("a012"));
        QTest::keyClicks(area, QStringLiteral("xyz"));
        // Typing "xyz" at full capacity adds nothing, and the count stays at capacity.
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
        // An empty function counts as no source, and the insert command turns off.
        e->setStatementSource({});
        QVERIFY(!button->isEnabled());
        QList<composer::Inches> asked;
        QList<QWidget *> parents;
        // The dialog is asked again after each insert until it returns nullopt. Three answers plus
        // that fourth call give four calls. The empty string inserts nothing but does not end the
        // loop.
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
        // Four calls were made: three answers, then the nullopt that ends the loop.
        QCOMPARE(asked.size(), 4);
        // Every call gets the editor as the parent of the statements dialog.
        QCOMPARE(parents, QList<QWidget *>(4, e));
        const composer::Inches inches = publication().inchesOf(use);
        for (const composer::Inches &at : asked)
            QVERIFY(at.x == inches.x && at.y == inches.y && at.width == inches.width && at.height == inches.height);
        // The first answer replaces "b" and the empty answer adds nothing. "\r\nL1\r\n" arrives
        // with its CR LF pairs turned into "\n", which gives this text.
        QCOMPARE(e->textArea()->toPlainText(), QStringLiteral("apdf(\" /F6 12 Tf 14 TL \")\n\nL1\n"));
        QVERIFY(e->apply());
        // When the text is applied, each "\n" is written back to the stream as "\r\n".
        QCOMPARE(publication().stream(1), QByteArray("apdf(\" /F6 12 Tf 14 TL \")\r\n\r\nL1\r\n"));
    }

    void bytesSurviveTheEditor_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray high;
        // high holds every byte from 0x20 to 0xFF once, covering printable ASCII and the whole
        // upper half.
        for (int b = 0x20; b <= 0xFF; ++b)
            high += char(b);
        QTest::newRow("CR LF lines") << QByteArray("one\r\n" + high + "\r\nthree\r\n");
        QTest::newRow("LF lines") << QByteArray("one\n" + high + "\nthree");
        QTest::newRow("no line end") << high;
        // 0xA0 next to a tab checks that neither one is turned into a plain space.
        QTest::newRow("no-break space and tab") << QByteArray("a\xA0\tb\r\n");
    }

    void bytesSurviveTheEditor()
    {
        QFETCH(QByteArray, bytes);
        const QString path = folder_->filePath(QStringLiteral("bytes.txt"));
        composertest::writeBytes(path, bytes);
        openEditor(snippet(QFile::encodeName(path)));
        // Ctrl+End puts the caret at the end of the document. Typing "+" and then deleting it
        // marks the text modified without changing it, so save has to write something.
        QTest::keyClick(editor()->textArea(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor()->textArea(), QStringLiteral("+"));
        QTest::keyClick(editor()->textArea(), Qt::Key_Backspace);
        QVERIFY(editor()->save());
        // The saved file matches byte for byte, including the row's own line-end style or its lack
        // of a final line end.
        QCOMPARE(composertest::readBytes(path), bytes);
        // The same text inline comes back as the same bytes too.
        publication().setStream(1, bytes);
        openEditor(publication().usesOf(1).front());
        QTest::keyClicks(editor()->textArea(), QStringLiteral("+"));
        QTest::keyClick(editor()->textArea(), Qt::Key_Backspace);
        QVERIFY(editor()->apply());
        QCOMPARE(publication().stream(1), bytes);
    }

    // The menu's separators are listed as "-". Order matters: thirteen entries, including two
    // separators.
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
        // Each tool tip is checked against the accessible description too, so both must hold the
        // same text.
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
        // Cutting offsets 0 to 2 of "text" leaves "xt" and puts "te" on the clipboard.
        child<QAction>(e->menu(), "cutAction")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("te"));
        QCOMPARE(area->toPlainText(), QStringLiteral("xt"));
        // Pasting "te" at offset 2 gives "xtte". Deleting the "x" at 0 to 1 then gives "tte" and
        // leaves the clipboard alone.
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
        // The handler answers the modal font dialog with a 21-point font and accepts it.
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
};

// QTEST_MAIN builds the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(EditorTextTest)
#include "editortext_test.moc"

// SPDX-License-Identifier: Apache-2.0
// The extras editor ("Edit Extra SIM info") in a workspace: what it shows
// for a loaded sim, what Ok and Cancel leave behind, and what reaches the
// engine at the next push.
#include "composertest.h"
#include "engine/actions.h"
#include "extraseditor.h"
#include "model/publication.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "workspace/workspace.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using composer::Publication;
using composertest::child;
using composertest::shownTexts;

namespace {

// Opens the editor from the workspace's button; the handler acts in it as
// the user would.
void withEditor(Workspace &workspace, std::function<void(ExtrasEditor &)> act)
{
    // The handler is queued before the click so that it runs on the dialog the click opens; it
    // casts that dialog to ExtrasEditor, so the button must open this editor and not another
    // modal.
    platform::queueModalHandler([act](QDialog &dialog) { act(static_cast<ExtrasEditor &>(dialog)); });
    child<QPushButton>(&workspace, "extraBtn")->click();
    // No queued handler may be left unanswered, so this fails if the click opened no dialog to
    // take it.
    QCOMPARE(platform::unansweredModals(), 0);
}

void press(ExtrasEditor &editor, const char *button)
{
    child<QPushButton>(&editor, button)->click();
}

// Collects each fact the publication hands to its callback, in the order given, so tests can
// compare whole pushes or their tails.
QList<QByteArray> pushed(const Publication &publication)
{
    QList<QByteArray> facts;
    publication.push([&facts](const QByteArray &fact) { facts << fact; });
    return facts;
}

}  // namespace

class ExtrasEditorTest : public composertest::WorkspaceSuite {
    Q_OBJECT

public:
    ExtrasEditorTest() : WorkspaceSuite(QSize(), false) {}

private slots:
    // The engine reports info, catalog and defaults first, then the
    // bookmarks, whatever order the sim wrote them in; the editor shows
    // them so, one a line, with the sim's escapes and its Windows-1252
    // letters as they are.
    void showsALoadedSimsExtrasInTheEnginesOrder()
    {
        const QString sim = dir_.filePath(QStringLiteral("extras.sim"));
        // Seven lines are written with the toc lines before info and catalog; the byte E9 in the
        // first toc is expected back as é (U+00E9) in the editor.
        composertest::writeBytes(sim, "toc(1,\"Caf\xE9\",goto(1,\"\"),0,1,2,empty)\n"
                                      "snippet(1,0,[0,0,2,1],[1,0,0,1,1,1],\"Hi\")\n"
                                      "apage([paper(0,0,8.5,11)],[1])\n"
                                      "defaults([paper(0,0,8.5,11)])\n"
                                      "toc(2,\"Two\\nlines\",goto(1,\"\"),0,1,2,empty)\n"
                                      "catalog(\"/PageMode /UseOutlines\")\n"
                                      "info(\"Ada\",\"composer\",\"Title\",\"Subject\",\"Keys\")\n");
        Workspace &w = *workspace_;
        w.actions().openSimFile(sim);
        // Loading the sim must not raise any message box.
        QCOMPARE(shownTexts(), QStringList());
        QString shown;
        withEditor(w, [&shown](ExtrasEditor &editor) {
            QCOMPARE(editor.windowTitle(), QStringLiteral("Edit Extra SIM info"));
            shown = editor.lines()->toPlainText();
            press(editor, "cancelBtn");
        });
        const QStringList lines = shown.split(QLatin1Char('\n'));
        // Only info, catalog, defaults and the two tocs count as extras; the snippet and apage
        // lines are not shown, so 7 written lines give 5.
        QCOMPARE(lines.size(), 5);
        QVERIFY2(lines[0].startsWith(QStringLiteral("info(\"Ada\"")), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("catalog(")), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(QStringLiteral("defaults(")), qPrintable(lines[2]));
        QVERIFY2(lines[3].contains(QStringLiteral("\"Caf\u00E9\"")), qPrintable(lines[3]));
        // The sim's backslash-n escape stays as two characters and does not split the toc into two
        // lines, which keeps the count at 5.
        QVERIFY2(lines[4].contains(QStringLiteral("\"Two\\nlines\"")), qPrintable(lines[4]));
        QVERIFY(!w.publication().isModified());
    }

    void okReplacesCancelKeepsAndNeitherMarksAChange()
    {
        Workspace &w = *workspace_;
        Publication &p = w.publication();
        // A page is added so that a push carries page facts ahead of the extras.
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        p.setExtras({"info(\"a\",\"b\",\"c\",\"d\",\"e\")"});
        // The flag is cleared here so that the check further down sees only what the editor did.
        p.setModified(false);
        // The expected stored bytes: é typed as U+00E9 must reach the extras as E9, and € typed as
        // U+20AC as 80.
        const QByteArray toc = "toc(1,\"Caf\xE9 \x80\",goto(1,\"\"),0,1,1,empty)";
        withEditor(w, [](ExtrasEditor &editor) {
            editor.lines()->setPlainText(QStringLiteral("catalog(\"/PageMode /UseNone\")"));
            press(editor, "cancelBtn");
        });
        QCOMPARE(p.extras(), QList<QByteArray>{"info(\"a\",\"b\",\"c\",\"d\",\"e\")"});
        withEditor(w, [](ExtrasEditor &editor) {
            // The text is appended as a new line after the existing info line; its trailing line
            // feed is dropped, as the "last line feed" row of linesOfTheBox shows.
            editor.lines()->appendPlainText(QStringLiteral("toc(1,\"Caf\u00E9 \u20AC\",goto(1,\"\"),0,1,1,empty)\n"));
            press(editor, "okBtn");
        });
        QCOMPARE(p.extras(), (QList<QByteArray>{"info(\"a\",\"b\",\"c\",\"d\",\"e\")", toc}));
        QVERIFY(!p.isModified());
        // The extras are the last facts of a push, after the page's, so the tail of two must be
        // the two extras in order.
        QCOMPARE(pushed(p).mid(pushed(p).size() - 2), (QList<QByteArray>{"info(\"a\",\"b\",\"c\",\"d\",\"e\")", toc}));
    }

    void clearedExtrasLeaveNoExtraFactsForTheNextPush()
    {
        Workspace &w = *workspace_;
        Publication &p = w.publication();
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        // The push with the page alone is the baseline for the push after clearing.
        const QList<QByteArray> pageOnly = pushed(p);
        p.setExtras({"info(\"a\",\"b\",\"c\",\"d\",\"e\")", "toc(1,\"T\",goto(1,\"\"),0,1,1,empty)"});
        // Each extra adds exactly one fact to a push.
        QCOMPARE(pushed(p).size(), pageOnly.size() + 2);
        withEditor(w, [](ExtrasEditor &editor) {
            editor.lines()->clear();
            press(editor, "okBtn");
        });
        QCOMPARE(p.extras(), QList<QByteArray>());
        // An emptied box gives no lines ("empty box" row), so the push falls back to the page-only
        // facts.
        QCOMPARE(pushed(p), pageOnly);
    }

    // A character Windows-1252 cannot hold is named, and the editor stays
    // open with the text as typed: nothing is lost, nothing half-applied.
    void refusesACharacterTheSimCannotHold()
    {
        Workspace &w = *workspace_;
        Publication &p = w.publication();
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        p.setExtras({"info(\"a\",\"b\",\"c\",\"d\",\"e\")"});
        const QString typed = QStringLiteral("toc(1,\"\u4E2D\",goto(1,\"\"),0,1,1,empty)");
        bool stayedOpen = false;
        QString selected;
        withEditor(w, [&](ExtrasEditor &editor) {
            editor.lines()->setPlainText(typed);
            press(editor, "okBtn");
            // After Ok the result is still not Accepted when the text was refused.
            stayedOpen = editor.result() != QDialog::Accepted;
            // The refused character is left selected in the box.
            selected = editor.lines()->textCursor().selectedText();
            QCOMPARE(editor.lines()->toPlainText(), typed);
            press(editor, "cancelBtn");
        });
        QVERIFY(stayedOpen);
        QCOMPARE(selected, QStringLiteral("\u4E2D"));
        // Exactly one box is shown, naming the character in curly quotes with its U+ code point.
        QCOMPARE(shownTexts().size(), 1);
        QVERIFY2(shownTexts()[0].startsWith(QStringLiteral("The character \u201C\u4E2D\u201D (U+4E2D)")),
                 qPrintable(shownTexts()[0]));
        // The refusal leaves the extras as they were set before the editor opened.
        QCOMPARE(p.extras(), QList<QByteArray>{"info(\"a\",\"b\",\"c\",\"d\",\"e\")"});
    }

    // In these rows one trailing line feed is dropped and \r\n counts as one break, while empty
    // lines inside stay in place; so "\n" gives one empty line and an empty box gives none.
    void linesOfTheBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty box") << QString() << QStringList();
        QTest::newRow("one line") << QStringLiteral("a") << QStringList{"a"};
        QTest::newRow("last line feed") << QStringLiteral("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("empty line kept in place") << QStringLiteral("a\n\nb") << QStringList{"a", "", "b"};
        QTest::newRow("pasted carriage returns") << QStringLiteral("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("only a line feed") << QStringLiteral("\n") << QStringList{""};
    }

    void linesOfTheBox()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // The result of linesOf is wrapped in a QStringList so it can be compared with the data
        // column.
        QCOMPARE(QStringList(ExtrasEditor::linesOf(text)), lines);
    }

private:
};

QTEST_MAIN(ExtrasEditorTest)
#include "extraseditor_test.moc"

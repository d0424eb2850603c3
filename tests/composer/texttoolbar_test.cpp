// SPDX-License-Identifier: Apache-2.0
// The text toolbar over the workspace: each control writes the statements
// at the top of the current snippet's stream, shows them read back, and is
// one undo step; a snippet made from a text file is styled in its own
// stream while the file stays as it was.
#include "commands/document.h"
#include "editor/streameditor.h"
#include "composertest.h"
#include "model/publication.h"
#include "model/textstyle.h"
#include "platform/modal.h"
#include "platform/settings.h"
#include "workspace/controlpanel.h"
#include "text/texttoolbar.h"
#include "workspace/workspace.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <functional>

using composer::Publication;
using composer::TextColour;
using composertest::child;

using Action = std::function<void(TextToolbar &)>;
Q_DECLARE_METATYPE(Action)

class TextToolbarTest : public composertest::WorkspaceSuite {
    Q_OBJECT

public:
    TextToolbarTest() : WorkspaceSuite(QSize(1200, 800)) {}

private slots:
    // The colours used last are kept from one run to the next and shared
    // by every toolbar, newest first, eight at most; what the settings
    // hold that does not read as a colour is left out.
    void coloursUsedLastAreKept()
    {
        {
            auto settings = platform::Settings::open();
            settings->setValue(QStringLiteral("LastColours"), QStringLiteral("#zzzzzz,red,#00ff00,#00FF00"));
        }
        TextToolbar first;
        QCOMPARE(first.recentColours(), (QList<TextColour>{{0, 255, 0}}));
        const auto pick = [](TextToolbar &toolbar, QColor colour) {
            platform::queueModalHandler([colour](QDialog &d) {
                static_cast<QColorDialog &>(d).setCurrentColor(colour);
                d.accept();
            });
            toolbar.chooseColour();
        };
        for (int i = 0; i < 9; ++i)
            pick(first, QColor(i, 0, 0));
        TextToolbar next;  // as in the next run, or the stream editor's
        QList<TextColour> expected;
        for (int i = 8; i >= 1; --i)
            expected << TextColour{i, 0, 0};
        QCOMPARE(next.recentColours(), expected);
        pick(next, QColor(3, 0, 0));
        expected.removeAll(TextColour{3, 0, 0});
        expected.prepend(TextColour{3, 0, 0});
        QCOMPARE(TextToolbar().recentColours(), expected);
        platform::Settings::open()->remove(QStringLiteral("LastColours"));
    }

    void eachControlIsAStepReadBack_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("step");
        auto headOf = [](const char *wrap, const char *pdf) {
            return QByteArray(wrap) + (*pdf ? QByteArray("pdf(\" ") + pdf + " \")\r\n" : QByteArray());
        };
        QTest::newRow("family") << Action([](TextToolbar &t) {
            auto *box = child<QComboBox>(&t, "fontFamilyBox");
            box->setCurrentIndex(1);
            emit box->activated(1);
        }) << headOf("wrap(left)\r\n", "/F5 10 Tf 12 TL 0 0 0 rg")
                                << "Undo Font of snippet 1";
        QTest::newRow("size") << Action([](TextToolbar &t) { child<QDoubleSpinBox>(&t, "fontSizeBox")->setValue(24); })
                              << headOf("wrap(left)\r\n", "/F9 24 Tf 12 TL 0 0 0 rg") << "Undo Font size of snippet 1";
        QTest::newRow("bold") << Action([](TextToolbar &t) { child<QToolButton>(&t, "boldBtn")->click(); })
                              << headOf("wrap(left)\r\n", "/F10 10 Tf 12 TL 0 0 0 rg") << "Undo Bold of snippet 1";
        QTest::newRow("italic") << Action([](TextToolbar &t) { child<QToolButton>(&t, "italicBtn")->click(); })
                                << headOf("wrap(left)\r\n", "/F11 10 Tf 12 TL 0 0 0 rg") << "Undo Italic of snippet 1";
        QTest::newRow("colour") << Action([](TextToolbar &t) {
            platform::queueModalHandler([](QDialog &d) {
                auto &dialog = static_cast<QColorDialog &>(d);
                dialog.setCurrentColor(QColor(255, 0, 0));
                dialog.accept();
            });
            child<QToolButton>(&t, "colourBtn")->click();
        }) << headOf("wrap(left)\r\n", "/F9 10 Tf 12 TL 1 0 0 rg")
                                << "Undo Colour of snippet 1";
        QTest::newRow("centre") << Action([](TextToolbar &t) { child<QToolButton>(&t, "alignCenterBtn")->click(); })
                                << headOf("wrap(center)\r\n", "") << "Undo Alignment of snippet 1";
        QTest::newRow("justify") << Action([](TextToolbar &t) { child<QToolButton>(&t, "alignJustifyBtn")->click(); })
                                 << headOf("wrap(justify)\r\n", "") << "Undo Alignment of snippet 1";
        QTest::newRow("left again: lines as written")
            << Action([](TextToolbar &t) { child<QToolButton>(&t, "alignLeftBtn")->click(); }) << QByteArray()
            << "Undo Alignment of snippet 1";
        QTest::newRow("leading") << Action([](TextToolbar &t) { child<QDoubleSpinBox>(&t, "leadingBox")->setValue(15); })
                                 << headOf("wrap(left)\r\n", "/F9 10 Tf 15 TL 0 0 0 rg") << "Undo Leading of snippet 1";
        QTest::newRow("flow") << Action([](TextToolbar &t) { child<QCheckBox>(&t, "flowBox")->click(); })
                              << headOf("wrap(left, flow)\r\n", "") << "Undo Flow of snippet 1";
    }

    // A snippet made from a file dropped from the file list: every control
    // rewrites the top of the snippet's stream (never the file), the
    // toolbar shows what it reads back, and Undo takes it back.
    void eachControlIsAStepReadBack()
    {
        QFETCH(Action, action);
        QFETCH(QByteArray, head);
        QFETCH(QString, step);
        Workspace &w = *workspace_;
        Publication &p = w.publication();
        const QString story = folder_->filePath(QStringLiteral("story.txt"));
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        emit w.controlPanel().snippetOfFileRequested(QFile::encodeName(story));
        QCOMPARE(p.streams().size(), 1);
        const QByteArray dropped = p.stream(1);
        TextToolbar &bar = w.textToolbar();
        QVERIFY(bar.isEnabled());
        QCOMPARE(bar.style().align, composer::TextAlign::Left);
        action(bar);
        const QByteArray include = "include(\"" + QFile::encodeName(story) + "\")";
        QCOMPARE(p.stream(1), head + include);
        QCOMPARE(composertest::readBytes(story), QByteArray("Once upon a time\r\n"));
        // The toolbar shows the statements read back.
        QVERIFY(bar.style() == composer::streamStyle(p.stream(1)));
        QCOMPARE(child<QToolButton>(&w, "undoBtn")->toolTip(), step);
        w.document().undoStack().undo();
        QCOMPARE(p.stream(1), dropped);
        QVERIFY(bar.style() == composer::streamStyle(dropped));
        QCOMPARE(bar.style().align, composer::TextAlign::Left);
        QCOMPARE(platform::unansweredModals(), 0);
    }

    // A sim that names a text file as a stream: styling it includes the
    // file in the snippet's own stream, with its lines still as written;
    // a page number goes on a line of its own at the end.
    void fileNamedByAStreamIsIncludedNotRewritten()
    {
        Workspace &w = *workspace_;
        Publication &p = w.publication();
        const QByteArray story = QFile::encodeName(folder_->filePath(QStringLiteral("story.txt")));
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        w.document().dropFile(story, composer::Inches{1, 1, 3, 2});
        TextToolbar &bar = w.textToolbar();
        QCOMPARE(bar.style().align, composer::TextAlign::Off);
        child<QToolButton>(&bar, "boldBtn")->click();
        QCOMPARE(p.stream(1), "pdf(\" /F10 10 Tf 12 TL 0 0 0 rg \")\r\ninclude(\"" + story + "\")");
        child<QToolButton>(&bar, "pageNumberBtn")->click();
        QCOMPARE(p.stream(1), "pdf(\" /F10 10 Tf 12 TL 0 0 0 rg \")\r\ninclude(\"" + story +
                                  "\")\r\npagenumber(\"Page %p of %n\")");
        QCOMPARE(composertest::readBytes(QFile::decodeName(story)), QByteArray("Once upon a time\r\n"));
        w.document().undoStack().undo();
        w.document().undoStack().undo();
        QCOMPARE(p.stream(1), story);
    }

    // The Snippet button makes text that wraps flush left; a picture
    // leaves the toolbar with nothing to do.
    void newSnippetsWrapAndPicturesAreNotStyled()
    {
        Workspace &w = *workspace_;
        Publication &p = w.publication();
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "snippetBtn"), Qt::LeftButton);
        QCOMPARE(p.stream(1), QByteArray("wrap(left)\r\n"));
        QVERIFY(w.textToolbar().isEnabled());
        QCOMPARE(w.textToolbar().style().align, composer::TextAlign::Left);
        w.document().dropFile("photo.jpg", composer::Inches{1, 1, 3, 2});
        QVERIFY(!w.textToolbar().isEnabled());
    }

    // In the stream editor the toolbar works on the text: a selection is
    // surrounded by passages (one step of the text's undo), the toolbar
    // shows the style at the caret, and a page number gets a line of its
    // own. Apply makes it one step of the publication.
    void editorStylesTheSelection()
    {
        Workspace &w = *workspace_;
        Publication &p = w.publication();
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "snippetBtn"), Qt::LeftButton);
        w.document().setStream(1, "wrap(left)\r\nA bold word");
        w.editStream(p.page(0)->uses().front().get());
        StreamEditor &e = *w.editor();
        QPlainTextEdit *text = e.textArea();
        QTextCursor select = text->textCursor();
        select.setPosition(13);
        select.setPosition(17, QTextCursor::KeepAnchor);
        text->setTextCursor(select);
        QCOMPARE(text->textCursor().selectedText(), QStringLiteral("bold"));
        TextToolbar &bar = *e.textToolbar();
        QCOMPARE(bar.style().align, composer::TextAlign::Left);
        QVERIFY(!bar.style().bold);
        child<QToolButton>(&bar, "boldBtn")->click();
        const QString styled = QStringLiteral("wrap(left)\nA pdf(\" /F10 10 Tf 12 TL 0 0 0 rg \")bold"
                                              "pdf(\" /F9 10 Tf 12 TL 0 0 0 rg \") word");
        QCOMPARE(text->toPlainText(), styled);
        QCOMPARE(text->textCursor().selectedText(), QStringLiteral("bold"));
        QVERIFY(bar.style().bold);
        // The caret after the passage that ends it: the old style again.
        QTextCursor end = text->textCursor();
        end.movePosition(QTextCursor::End);
        text->setTextCursor(end);
        QVERIFY(!bar.style().bold);
        child<QToolButton>(&bar, "pageNumberBtn")->click();
        QCOMPARE(text->toPlainText(), styled + QStringLiteral("\npagenumber(\"Page %p of %n\")"));
        text->undo();
        text->undo();
        QCOMPARE(text->toPlainText(), QStringLiteral("wrap(left)\nA bold word"));
        text->redo();
        QVERIFY(e.apply());
        QCOMPARE(p.stream(1), QByteArray("wrap(left)\r\nA pdf(\" /F10 10 Tf 12 TL 0 0 0 rg \")bold"
                                         "pdf(\" /F9 10 Tf 12 TL 0 0 0 rg \") word"));
        w.document().undoStack().undo();
        QCOMPARE(p.stream(1), QByteArray("wrap(left)\r\nA bold word"));
        // Without a selection the style goes to the top of the text.
        e.openOn(p.page(0)->uses().front().get());
        child<QToolButton>(&bar, "alignRightBtn")->click();
        QCOMPARE(text->toPlainText(), QStringLiteral("wrap(right)\nA bold word"));
        QVERIFY(e.apply());
        QCOMPARE(p.stream(1), QByteArray("wrap(right)\r\nA bold word"));
    }

protected:
    void fillFolder(const QString &folder) override
    {
        composertest::writeBytes(folder + QStringLiteral("/story.txt"), "Once upon a time\r\n");
    }
};

QTEST_MAIN(TextToolbarTest)
#include "texttoolbar_test.moc"

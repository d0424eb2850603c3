// SPDX-License-Identifier: Apache-2.0
// What the statements dialog inserts: each tab's statement for what was
// typed into it, and the warnings that come with it; a bad box given back
// as the default one; the typed values as they are read; and every
// statement, made into a PDF by the engine, accepted by the PDF readers.
#include "composertest.h"
#include "engine/binding.h"
#include "model/publication.h"
#include "model/statements.h"
#include "platform/datafolders.h"
#include "platform/encoding.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "statements/statementfields.h"
#include "statements/statementsdialog.h"
#include "statementsfixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using composer::BorderEntry;
using composer::Inches;
using composertest::child;
using composertest::shownTexts;
using platform::MessageBox;
using namespace statementstest;

// Runs the statements dialog once per case through runOnce, with the shared fixture supplying the
// program folder, the work folder and the parent window; each case answers the modal dialog from a
// queued handler before runOnce returns.
class StatementTextTest : public QObject, private StatementsFixture {
    Q_OBJECT

private slots:
    // The folders are set up once for the whole class, because the plug-in links and list files
    // are shared by every test.
    void initTestCase() { setUpFolders(); }

    // Each test starts with fresh seams and a new parent window, so no message boxes or kept
    // dialog carry over from an earlier test.
    void init() { startTest(); }

    // Deleting the parent must also take the kept dialog with it, and every queued modal handler
    // must have been used.
    void cleanup() { endTest(); }

    // Each row fills one tab and gives the exact text runOnce must return plus the message-box
    // texts it must show; an empty expected statement means nothing is inserted.
    void eachTabWritesItsStatement_data()
    {
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("warnings");
        // Most rows expect no message box, so they share this empty list.
        const QStringList none;

        // The font's resource name comes from the parentheses in the chosen entry, so Times-Bold
        // yields /F6, followed by the size and the leading.
        QTest::newRow("font Times-Bold 12 on 14") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Font);
            child<QComboBox>(&d, "fontList")->setCurrentText(QStringLiteral("Times-Bold (/F6)"));
            child<QComboBox>(&d, "fontSize")->setCurrentText(QStringLiteral("12"));
            child<QComboBox>(&d, "leading")->setCurrentText(QStringLiteral("14"));
        }) << QStringLiteral("pdf(\" /F6 12 Tf 14 TL \")\n") << none;
        // Untouched, the Font tab writes Helvetica's /F9 at size 10 with leading 10.
        QTest::newRow("font as made: Helvetica 10 on 10")
            << Fill([](StatementsDialog &d) { d.tabs()->setCurrentIndex(StatementsDialog::Font); })
            << QStringLiteral("pdf(\" /F9 10 Tf 10 TL \")\n") << none;
        // Entry 13 yields /F14, and a size that is not in the list is written as typed; the
        // leading keeps its default of 10.
        QTest::newRow("font size typed, not checked") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Font);
            child<QComboBox>(&d, "fontList")->setCurrentIndex(13);
            child<QComboBox>(&d, "fontSize")->setCurrentText(QStringLiteral("7.5"));
        }) << QStringLiteral("pdf(\" /F14 7.5 Tf 10 TL \")\n") << none;
        // Untouched, the colour is black, written with one decimal per channel.
        QTest::newRow("colour as made: black")
            << Fill([](StatementsDialog &d) { d.tabs()->setCurrentIndex(StatementsDialog::FontColor); })
            << QStringLiteral("pdf(\" 0.0 0.0 0.0 rg \")\n") << none;
        // Each channel is divided by 255 and rounded to one decimal: 128 gives 0.502, written 0.5;
        // 64 gives 0.251, written 0.3; 255 gives 1.0.
        QTest::newRow("colour rounded to one decimal") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::FontColor);
            d.setColour(QColor(128, 64, 255));
        }) << QStringLiteral("pdf(\" 0.5 0.3 1.0 rg \")\n") << none;
        // The box is typed from the page's corner and written relative to the snippet at 1.5,
        // 2.25: left 1 - 1.5 = -0.50, bottom 2 - 2.25 = -0.25, right -0.50 + 3 = 2.50, top -0.25 +
        // 0.5 = 0.25. A command is written as go(-1, …).
        QTest::newRow("command with the default border") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Command);
            setBox(d, "commandBox", "1", "2", "3", "0.5");
            child<QLineEdit>(&d, "commandField")->setText(QStringLiteral("setup.exe"));
        }) << QStringLiteral("link([-0.50,-0.25,2.50,0.25],\"/Border [0 0 1]\",go(-1,\"setup.exe\"))\n") << none;
        // Backslashes, quotes and the percent sign reach the statement exactly as typed. The
        // untouched box is x 1, y 1, width 2, height 0.5, which gives [-0.50,-1.25,1.50,-0.75].
        QTest::newRow("command typed with quotes, as typed") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Command);
            child<QLineEdit>(&d, "commandField")->setText(QStringLiteral("run \\\"a b\\\" 100%"));
        }) << QStringLiteral("link([-0.50,-1.25,1.50,-0.75],\"/Border [0 0 1]\",go(-1,\"run \\\"a b\\\" 100%\"))\n") << none;
        // An annotation's border is an empty string, and a \r\n escape is added even when the text
        // has no line break.
        QTest::newRow("annotation first: empty border") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Annotation);
            child<QPlainTextEdit>(&d, "annotationText")->setPlainText(QStringLiteral("Look here"));
        }) << QStringLiteral("textannotation([-0.50,-1.25,1.50,-0.75],\"\",\"Look here\\r\\n\")\n") << none;
        // Each real line break becomes the two-character escapes \r\n, so the statement stays on
        // one line of text.
        QTest::newRow("annotation lines stay on the statement's line") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Annotation);
            child<QPlainTextEdit>(&d, "annotationText")->setPlainText(QStringLiteral("one\ntwo\n"));
        }) << QStringLiteral("textannotation([-0.50,-1.25,1.50,-0.75],\"\",\"one\\r\\ntwo\\r\\n\")\n") << none;
        // An empty text gives an empty string rather than a lone \r\n.
        QTest::newRow("empty annotation") << Fill([](StatementsDialog &d) { d.tabs()->setCurrentIndex(StatementsDialog::Annotation); })
                                          << QStringLiteral("textannotation([-0.50,-1.25,1.50,-0.75],\"\",\"\")\n") << none;
        // Hundredths survive the shift: 1.77 - 1.5 = 0.27, 7.87 - 2.25 = 5.62, 0.27 + 1.23 = 1.50,
        // 5.62 + 0.45 = 6.07.
        QTest::newRow("a box in hundredths stays so") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Annotation);
            setBox(d, "annotationBox", "1.77", "7.87", "1.23", "0.45");
        }) << QStringLiteral("textannotation([0.27,5.62,1.50,6.07],\"\",\"\")\n") << none;
        // A single bad field replaces the whole box with the default 1.5, 1.5, 1.75, 1.75, which
        // gives [0.00,-0.75,1.75,1.00]. The statement is still inserted, along with one warning,
        // and ? and & in the URL pass through unchanged. A URL is written as go(0, …).
        QTest::newRow("\"x\" in a box field: the default box") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Url);
            boxField(d, "urlBox", 2)->setText(QStringLiteral("x"));
            child<QLineEdit>(&d, "urlField")->setText(QStringLiteral("https://example.com/a?b=1&c=2"));
        }) << QStringLiteral("link([0.00,-0.75,1.75,1.00],\"/Border [0 0 1]\",go(0,\"https://example.com/a?b=1&c=2\"))\n")
           << QStringList{annotationWarning};
        // The fixture demands a comma locale, yet "1,5" is still rejected, so box values are not
        // read by the locale.
        QTest::newRow("a decimal comma does not convert") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Movie);
            boxField(d, "movieBox", 0)->setText(QStringLiteral("1,5"));
            child<QLineEdit>(&d, "movieName")->setText(QStringLiteral("clip.avi"));
        }) << QStringLiteral("annot([0.00,-0.75,1.75,1.00],\"/Border [0 0 1]\",\"clip.avi\")\n")
           << QStringList{annotationWarning};
        // Untouched, the URL field holds a mailto address with subject, bcc, cc and body.
        QTest::newRow("url as made: a mail") << Fill([](StatementsDialog &d) { d.tabs()->setCurrentIndex(StatementsDialog::Url); })
                                             << QStringLiteral("link([-0.50,-1.25,1.50,-0.75],\"/Border [0 0 1]\",go(0,"
                                                               "\"mailto:info@example.com?subject=Hello&bcc="
                                                               "archive@example.com&cc=office@example.com&body="
                                                               "Hello\"))\n")
                                             << none;
        // A page link is written as goto with the page number and an empty second argument.
        QTest::newRow("link to page 3") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::LinkPage);
            child<QLineEdit>(&d, "pageField")->setText(QStringLiteral("3"));
        }) << QStringLiteral("link([-0.50,-1.25,1.50,-0.75],\"/Border [0 0 1]\",goto(3,\"\"))\n") << none;
        // Any page that is not a whole number of 1 or more gives this warning and an empty result.
        const QStringList pageWarning{QStringLiteral("The page to link to was not given correctly\nNothing inserted!")};
        // Each bad page gets its own row. The bad box field shows no box warning alongside the
        // page warning.
        for (const char *page : {"abc", "0", "-2", "2.5", ""})
            QTest::addRow("link to page \"%s\": nothing", page) << Fill([page](StatementsDialog &d) {
                d.tabs()->setCurrentIndex(StatementsDialog::LinkPage);
                child<QLineEdit>(&d, "pageField")->setText(QString::fromLatin1(page));
                // The box is not even read.
                boxField(d, "pageBox", 0)->setText(QStringLiteral("x"));
            }) << QString() << pageWarning;
        // Each checked line is written with a line break before it and another after it. The
        // unchecked middle line, which has the 0x93 and 0x94 bytes, is left out.
        QTest::newRow("boiler plates: each checked line between line breaks") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::BoilerPlates);
            auto *list = child<QListWidget>(&d, "boilerList");
            list->item(0)->setCheckState(Qt::Checked);
            list->item(2)->setCheckState(Qt::Checked);
        }) << QStringLiteral("\r\npdf(\" 1 0 0 rg \") red\r\n\r\npdf(\" 0 0 1 rg \") blue\r\n") << none;
        // With nothing checked, the result is empty but no warning is shown.
        QTest::newRow("boiler plates: none checked") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::BoilerPlates);
        }) << QString() << none;
        // Rate, encoding and file path are joined by spaces inside go(-2, …).
        QTest::newRow("sound with rate and encoding") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Sound);
            child<QLineEdit>(&d, "soundFile")->setText(QStringLiteral("/snd/a.snd"));
            child<QComboBox>(&d, "rateList")->setCurrentText(QStringLiteral("10000"));
            child<QComboBox>(&d, "encodingList")->setCurrentText(QStringLiteral("RAW"));
        }) << QStringLiteral("link([-0.50,-1.25,1.50,-0.75],\"/Border [0 0 1]\",go(-2,\"10000 RAW /snd/a.snd\"))\n") << none;
        // With neither rate nor encoding chosen, only the path goes into the statement.
        QTest::newRow("sound file alone") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Sound);
            child<QLineEdit>(&d, "soundFile")->setText(QStringLiteral("/snd/a.snd"));
        }) << QStringLiteral("link([-0.50,-1.25,1.50,-0.75],\"/Border [0 0 1]\",go(-2,\"/snd/a.snd\"))\n") << none;
        // A rate without an encoding, or the reverse, is refused with this warning.
        const QStringList soundWarning{
            QStringLiteral("Encoding and sample rate go together: give both or neither\nNothing inserted!")};
        // A file is present here, so only the missing encoding causes the refusal.
        QTest::newRow("sound with only the rate: nothing") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Sound);
            child<QLineEdit>(&d, "soundFile")->setText(QStringLiteral("/snd/a.snd"));
            child<QComboBox>(&d, "rateList")->setCurrentText(QStringLiteral("10000"));
        }) << QString() << soundWarning;
        // No file is typed here either, yet the half-given pair is what causes the warning.
        QTest::newRow("sound with only the encoding: nothing") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Sound);
            child<QComboBox>(&d, "encodingList")->setCurrentText(QStringLiteral("RAW"));
        }) << QString() << soundWarning;
        // Spaces are trimmed and 1e1 is read as 10: left -1 - 1.5 = -2.50, bottom 2.25 - 2.25 =
        // 0.00, right -2.50 + 10 = 7.50, top 0.00 + 0.05 = 0.05.
        QTest::newRow("movie") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Movie);
            setBox(d, "movieBox", "-1", " 2.25 ", "1e1", "0.05");
            child<QLineEdit>(&d, "movieName")->setText(QStringLiteral("320 240 clip.avi"));
        }) << QStringLiteral("annot([-2.50,0.00,7.50,0.05],\"/Border [0 0 1]\",\"320 240 clip.avi\")\n") << none;
        // The test plug-in's output includes the snippet's numbers 1.5 2.25 3 0.5, so the plug-in
        // receives the snippet's place and size.
        QTest::newRow("plug-in") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Plugins);
            QVERIFY(selectPlugin(d, QStringLiteral("good.so")));
        }) << QStringLiteral("good 2.0 1.5 2.25 3 0.5") << none;
        // A plug-in's mix of \n and \r\n line breaks is returned untouched.
        QTest::newRow("plug-in's line breaks unchanged") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Plugins);
            QVERIFY(selectPlugin(d, QStringLiteral("lines.so")));
        }) << QStringLiteral("first\nsecond\r\nthird\n") << none;
        // The plug-in's bytes are decoded as Windows-1252, so é and the euro sign come through as
        // those characters.
        QTest::newRow("plug-in's text read as Windows-1252") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Plugins);
            QVERIFY(selectPlugin(d, QStringLiteral("high_bytes.so")));
        }) << QStringLiteral("caf\u00e9 \u20ac 5") << none;
        // A plug-in that gives no text inserts nothing and shows no message.
        QTest::newRow("plug-in leaving the pointer null") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Plugins);
            QVERIFY(selectPlugin(d, QStringLiteral("null_text.so")));
        }) << QString() << none;
        // Load and export messages name the plug-in by its full path inside the fixture's program
        // folder.
        const QString plugins = dir_.filePath(QStringLiteral("program/plugins/"));
        // A library without initsimplugin is reported with the missing-exports message, shown with
        // the Information icon.
        QTest::newRow("plug-in without initsimplugin") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Plugins);
            QVERIFY(selectPlugin(d, QStringLiteral("only_main.so")));
        }) << QString() << QStringList{exportsMessage + plugins + QStringLiteral("only_main.so")};
        // A plug-in that crashes is reported with the same missing-exports message, and runOnce
        // still returns.
        QTest::newRow("plug-in that crashes") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Plugins);
            QVERIFY(selectPlugin(d, QStringLiteral("crash.so")));
        }) << QString() << QStringList{exportsMessage + plugins + QStringLiteral("crash.so")};
        // A file that will not load as a library gives the load message instead.
        QTest::newRow("file that is not a library") << Fill([](StatementsDialog &d) {
            d.tabs()->setCurrentIndex(StatementsDialog::Plugins);
            QVERIFY(selectPlugin(d, QStringLiteral("not_a_library.so")));
        }) << QString() << QStringList{loadMessage + plugins + QStringLiteral("not_a_library.so")};
    }

    // The queued handler runs while runOnce shows the dialog modally: it fills the tab and presses
    // Apply, and runOnce then returns what was inserted.
    void eachTabWritesItsStatement()
    {
        QFETCH(Fill, fill);
        QFETCH(QString, statement);
        QFETCH(QStringList, warnings);
        // The handler must be queued before runOnce; otherwise the modal dialog would have no one
        // to answer it.
        platform::queueModalHandler([&](QDialog &dialog) {
            fill(static_cast<StatementsDialog &>(dialog));
            child<QPushButton>(&dialog, "applyBtn")->click();
        });
        const std::optional<QString> inserted = StatementsDialog::runOnce(parent_.get(), snippet, work_);
        // runOnce gives a value even when nothing is inserted. Here the empty string is compared
        // rather than a missing value.
        QVERIFY(inserted.has_value());
        QCOMPARE(*inserted, statement);
        QCOMPARE(shownTexts(), warnings);
        // Messages beginning with "Could not" are expected with the Information icon, and every
        // other message with the Warning icon.
        for (const platform::ShownBox &box : MessageBox::shown())
            QCOMPARE(box.icon, box.text.startsWith(QStringLiteral("Could not")) ? platform::Icon::Information
                                                                                : platform::Icon::Warning);
    }

    // After a bad box, the kept dialog must show the default box in that tab's fields, and only in
    // that tab.
    void aBadBoxIsShownAsTheDefaultBox()
    {
        // Field 0 is X, so a single bad X is enough to reject the whole command box.
        platform::queueModalHandler([](QDialog &dialog) {
            auto &d = static_cast<StatementsDialog &>(dialog);
            d.tabs()->setCurrentIndex(StatementsDialog::Command);
            boxField(d, "commandBox", 0)->setText(QStringLiteral("x"));
            child<QPushButton>(&d, "applyBtn")->click();
        });
        // The default box 1.5, 1.5, 1.75, 1.75 minus the snippet's 1.5, 2.25 gives
        // [0.00,-0.75,1.75,1.00].
        QCOMPARE(StatementsDialog::runOnce(parent_.get(), snippet, work_),
                 QStringLiteral("link([0.00,-0.75,1.75,1.00],\"/Border [0 0 1]\",go(-1,\"\"))\n"));
        // The dialog outlives runOnce while its parent exists, so its fields can be read
        // afterwards.
        StatementsDialog &d = *StatementsDialog::kept();
        const std::array<QString, 4> shown = child<BorderBoxFields>(&d, "commandBox")->texts();
        // The fields are refilled with two decimals, not with the x that was typed.
        QCOMPARE(QStringList(shown.begin(), shown.end()).join(u' '), QStringLiteral("1.50 1.50 1.75 1.75"));
        // The other tabs' boxes are their own.
        QCOMPARE(boxField(d, "urlBox", 0)->text(), QStringLiteral("1.0"));
        // The box warning is the first message and uses the Warning icon.
        QCOMPARE(MessageBox::shown().value(0).icon, platform::Icon::Warning);
    }

    // Each round's statement is appended to one text, which is then made into a PDF by the engine,
    // checked by the PDF readers, and searched for the expected PDF entries.
    void everyStatementMakesAValidPdf()
    {
        // The statements every tab writes, the shipped boilerplate and the
        // sample plug-in's text, in one stream of a three-page publication.
        QDir::setCurrent(work_);
        // With the current folder set to the work folder, the movie's relative name clip.avi
        // points at this file; the bytes only need to exist.
        composertest::writeBytes(QDir(work_).filePath(QStringLiteral("clip.avi")), "RIFF stand-in\n");
        composertest::writeBytes(QDir(work_).filePath(QStringLiteral("bell.snd")), QByteArray(64, '\x40'));
        const QString sound = QDir(work_).filePath(QStringLiteral("bell.snd"));
        // From here the real program folder is used, with its own lists and plug.so, instead of
        // the fixture's.
        platform::DataFolders::setProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR));
        // One round per tab, each filled so that it inserts something without a warning.
        const QList<Fill> rounds = {
            [](StatementsDialog &d) {
                d.tabs()->setCurrentIndex(StatementsDialog::Font);
                child<QComboBox>(&d, "fontList")->setCurrentIndex(5);
                child<QComboBox>(&d, "fontSize")->setCurrentText(QStringLiteral("12"));
                child<QComboBox>(&d, "leading")->setCurrentText(QStringLiteral("14"));
            },
            [](StatementsDialog &d) {
                d.tabs()->setCurrentIndex(StatementsDialog::FontColor);
                d.setColour(Qt::red);
            },
            [](StatementsDialog &d) {
                d.tabs()->setCurrentIndex(StatementsDialog::Annotation);
                child<QPlainTextEdit>(&d, "annotationText")->setPlainText(QStringLiteral("First (line)\nSecond"));
            },
            [](StatementsDialog &d) {
                d.tabs()->setCurrentIndex(StatementsDialog::Command);
                child<QLineEdit>(&d, "commandField")->setText(QStringLiteral("setup.exe /quiet"));
            },
            [](StatementsDialog &d) { d.tabs()->setCurrentIndex(StatementsDialog::Url); },
            [](StatementsDialog &d) {
                d.tabs()->setCurrentIndex(StatementsDialog::LinkPage);
                child<QLineEdit>(&d, "pageField")->setText(QStringLiteral("3"));
            },
            [](StatementsDialog &d) {
                d.tabs()->setCurrentIndex(StatementsDialog::BoilerPlates);
                auto *list = child<QListWidget>(&d, "boilerList");
                for (int i = 0; i < list->count(); ++i)
                    list->item(i)->setCheckState(Qt::Checked);
            },
            [sound](StatementsDialog &d) {
                d.tabs()->setCurrentIndex(StatementsDialog::Sound);
                child<QLineEdit>(&d, "soundFile")->setText(sound);
                child<QComboBox>(&d, "rateList")->setCurrentText(QStringLiteral("10000"));
                child<QComboBox>(&d, "encodingList")->setCurrentText(QStringLiteral("RAW"));
            },
            [](StatementsDialog &d) {
                d.tabs()->setCurrentIndex(StatementsDialog::Movie);
                child<QLineEdit>(&d, "movieName")->setText(QStringLiteral("320 240 clip.avi"));
            },
            [](StatementsDialog &d) {
                d.tabs()->setCurrentIndex(StatementsDialog::Plugins);
                QVERIFY(selectPlugin(d, QStringLiteral("plug.so")));
            },
        };
        // The plain lines around the statements must appear in the PDF text as well.
        QString stream = QStringLiteral("Statements follow\n");
        for (const Fill &fill : rounds) {
            platform::queueModalHandler([&](QDialog &dialog) {
                fill(static_cast<StatementsDialog &>(dialog));
                child<QPushButton>(&dialog, "applyBtn")->click();
            });
            const std::optional<QString> inserted = StatementsDialog::runOnce(parent_.get(), snippet, work_);
            // An empty result here would mean that a tab wrote nothing.
            QVERIFY(inserted && !inserted->isEmpty());
            stream += *inserted;
        }
        // No round may have shown a message box.
        QCOMPARE(shownTexts(), QStringList());
        stream += QStringLiteral("The end\n");

        composer::Publication publication;
        composer::EngineBinding binding(publication);
        binding.start();
        // The pages are 8.5 by 11 inches, given as the strings a user types.
        publication.setPageFields(QStringLiteral("8.5"), QStringLiteral("11"));
        publication.addPage();
        // The engine takes Windows-1252 bytes, and the conversion fails if the text has a
        // character that code page lacks.
        const std::optional<QByteArray> bytes = platform::toWindows1252(stream);
        QVERIFY(bytes);
        // The snippet is dropped on the first page, then moved and resized to 7 by 9 inches.
        composer::SnippetUse *use = publication.dropFile(*bytes, Inches{0, 0, 1, 1});
        publication.placeInches(use->number(), Inches{0.5, 0.5, 7, 9});
        // Two more pages make page 3 exist for the goto(3) link, which the PDF names zero-based as
        // page 2.
        publication.addPage();
        publication.addPage();
        const QString pdf = QDir(work_).filePath(QStringLiteral("statements.pdf"));
        // An empty list means the engine reported no messages.
        QCOMPARE(binding.producePdf(QFile::encodeName(pdf)), QList<QByteArray>());
        // An empty complaint means every PDF reader accepted the file.
        QCOMPARE(composertest::pdfReadersComplaint(pdf), QString());

        const QByteArray out = composertest::readBytes(pdf);
        // Each part must appear verbatim in the raw file, and a failure names the missing part.
        // Parentheses in the annotation text are escaped.
        for (const char *part :
             {"/F6 12 Tf 14 TL", " 1.0 0.0 0.0 rg ", "/Subtype /Text", "/Contents (First \\(line\\)\r\r\nSecond",
              "/S /Launch", "/Win <</F (setup.exe) /P ( /quiet)>>", "/S  /URI", "/Dest [ 2 /XYZ null null null ]",
              "/S /Sound", "/R 10000 /C 1 /B 8 /E /RAW", "/Subtype /Movie", "/Aspect [ 320 240 ]"})
            QVERIFY2(out.contains(part), part);
        // The extracted page text must hold the lines before and after the statements.
        const QString text = composertest::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Statements follow")) && text.contains(QStringLiteral("The end")),
                 qPrintable(text));
        // The plug-in had the editor's inches, not the ones the snippet got later.
        QVERIFY2(text.contains(QStringLiteral("Hello plugin! (3.00 by 0.50 inches)")), qPrintable(text));
        // The help after a boilerplate statement is not shown.
        QVERIFY(!text.contains(QStringLiteral("text from here on")));
    }

    // Checks the parsers behind the tabs directly, without a dialog.
    void readingTypedValues()
    {
        // The four strings are X, Y, width and height, and an empty result means the box is
        // rejected.
        const auto box = [](const char *a, const char *b, const char *c, const char *d) {
            return composer::readBorderBox(
                {QString::fromLatin1(a), QString::fromLatin1(b), QString::fromLatin1(c), QString::fromLatin1(d)});
        };
        // Spaces, negative values and exponents are accepted; 1e1 becomes a height of 10.
        QVERIFY(box("1", " 2.5 ", "-0.5", "1e1"));
        QCOMPARE(box("1", " 2.5 ", "-0.5", "1e1")->height, 10.0);
        // A bad height rejects the box, whether it is empty, has a decimal comma, has two points,
        // or is NaN or infinity.
        for (const char *bad : {"x", "", "1,5", "nan", "inf", "1.5.1"})
            QVERIFY2(!box("1", "1", "1", bad), bad);
        // Surrounding spaces are trimmed before the page number is read.
        QCOMPARE(composer::pageNumber(QStringLiteral(" 12 ")), 12);
        // Zero, negative numbers, letters, empty text, decimals and an eleven-digit number are all
        // rejected as page numbers.
        for (const char *bad : {"0", "-1", "abc", "", "2.0", "99999999999"})
            QVERIFY2(!composer::pageNumber(QString::fromLatin1(bad)), bad);
        // Each line is split at its first semicolon into border and help, with empty lines
        // dropped. A line without a semicolon has no help, and a leading semicolon leaves the
        // border empty.
        QCOMPARE(composer::borderEntries("a;b;c\nno help\r\n\n;only help"),
                 (QList<BorderEntry>{{QStringLiteral("a"), QStringLiteral("b;c")},
                                     {QStringLiteral("no help"), QString()},
                                     {QString(), QStringLiteral("only help")}}));
        // \r\n and \n both end a line. An empty line in the middle is kept, but the final line
        // break adds no empty entry.
        QCOMPARE(composer::listFileLines("one\r\n\r\nthree\n"),
                 (QStringList{QStringLiteral("one"), QString(), QStringLiteral("three")}));
        // Empty input gives an empty list, not one empty line.
        QCOMPARE(composer::listFileLines(""), QStringList());
    }
};

// QTEST_MAIN builds the application object, so widgets and modal dialogs work in these tests.
QTEST_MAIN(StatementTextTest)
#include "statementtext_test.moc"

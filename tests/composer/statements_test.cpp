// SPDX-License-Identifier: Apache-2.0
// The statements dialog and the border dialog as the stream editor uses
// them: one round per Apply, fields filled and buttons pressed by the test,
// every box and dialog answered through the seams. What each tab writes is
// then produced by the engine and checked by the PDF readers.
#include "composertest.h"
#include "editor/streameditor.h"
#include "engine/binding.h"
#include "model/publication.h"
#include "model/statements.h"
#include "platform/datafolders.h"
#include "platform/encoding.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "plugins/runner.h"
#include "statements/borderchooser.h"
#include "statements/moviepreview.h"
#include "statements/statementfields.h"
#include "statements/statementsdialog.h"
#include "statementsfixture.h"
#include "workspace/pagearea.h"
#include "workspace/snippetframe.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using composer::BorderEntry;
using composer::Inches;
using composertest::child;
using composertest::shownTexts;
using platform::MessageBox;
using namespace statementstest;



// Each slot drives StatementsDialog in one of two ways: through runOnce, with
// platform::queueModalHandler supplying a callback that acts inside the modal dialog while runOnce
// blocks, or by building a dialog directly and calling its methods. The folders, parent_, work_
// and snippet used throughout come from StatementsFixture.
class StatementsTest : public QObject, private StatementsFixture {
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once, before the first slot, so the fixture's folders are set up a
    // single time for the whole run.
    void initTestCase() { setUpFolders(); }

    // QtTest calls init before every test slot, so each slot begins from the state that the
    // fixture's startTest leaves.
    void init() { startTest(); }

    // QtTest calls cleanup after each test slot, which pairs every startTest with an endTest.
    void cleanup() { endTest(); }

    // runOnce keeps one dialog between rounds. The same object comes back with its tab, fields and
    // border as the last round left them. Done and rejecting both return std::nullopt, and kept()
    // still gives that same object afterwards.
    void theDialogIsKeptBetweenRounds()
    {
        // This records the dialog that the first handler sees, so the second handler and kept()
        // can be compared against that same address.
        StatementsDialog *first = nullptr;
        // The handler is queued before runOnce because runOnce shows the dialog modally and
        // blocks. The queued callback is what fills fields and presses buttons while the dialog is
        // open.
        platform::queueModalHandler([&](QDialog &dialog) {
            // The static_cast relies on runOnce opening a StatementsDialog as the modal dialog
            // that the handler receives.
            auto &d = static_cast<StatementsDialog &>(dialog);
            first = &d;
            QCOMPARE(d.windowTitle(), QStringLiteral("Insert PDF statements..."));
            // The dialog takes the widget handed to runOnce as its parent.
            QCOMPARE(d.parentWidget(), parent_.get());
            // The first round starts on the Font tab.
            QCOMPARE(d.tabs()->currentIndex(), int(StatementsDialog::Font));
            // Command with no border chosen puts the default border in.
            d.tabs()->setCurrentIndex(StatementsDialog::Command);
            // The Command tab's statement is built around this text, as go(-1,"setup.exe") in the
            // expected result shows.
            child<QLineEdit>(&d, "commandField")->setText(QStringLiteral("setup.exe"));
            // Apply ends the round and makes runOnce return the statement that the current tab
            // builds.
            child<QPushButton>(&d, "applyBtn")->click();
        });
        // QCOMPARE sets the std::optional<QString> against a plain QString. It passes only when
        // runOnce returned a value equal to that text.
        QCOMPARE(StatementsDialog::runOnce(parent_.get(), snippet, work_),
                 QStringLiteral("link([-0.50,-1.25,1.50,-0.75],\"/Border [0 0 1]\",go(-1,\"setup.exe\"))\n"));
        // The next round finds the tab, the field and the border as left; the
        // annotation now takes that border.
        platform::queueModalHandler([&](QDialog &dialog) {
            auto &d = static_cast<StatementsDialog &>(dialog);
            // A matching address proves that runOnce reused the kept dialog instead of building a
            // new one.
            QCOMPARE(&d, first);
            QCOMPARE(d.tabs()->currentIndex(), int(StatementsDialog::Command));
            QCOMPARE(child<QLineEdit>(&d, "commandField")->text(), QStringLiteral("setup.exe"));
            // The default border that the Command round filled in is now stored in border(), so it
            // carries over into this round.
            QCOMPARE(d.border(), QStringLiteral("/Border [0 0 1]"));
            d.tabs()->setCurrentIndex(StatementsDialog::Annotation);
            // The annotation field was never filled, which is why the expected statement ends with
            // an empty quoted string.
            child<QPushButton>(&d, "applyBtn")->click();
        });
        QCOMPARE(StatementsDialog::runOnce(parent_.get(), snippet, work_),
                 QStringLiteral("textannotation([-0.50,-1.25,1.50,-0.75],\"/Border [0 0 1]\",\"\")\n"));
        // Done, and closing the dialog, end the editor's loop.
        platform::queueModalHandler([](QDialog &dialog) { child<QPushButton>(&dialog, "doneBtn")->click(); });
        // Done yields std::nullopt, which is the value that ends the driver's while loop.
        QCOMPARE(StatementsDialog::runOnce(parent_.get(), snippet, work_), std::nullopt);
        // Rejecting, as closing the window does, also ends the loop with std::nullopt.
        platform::queueModalHandler([](QDialog &dialog) { dialog.reject(); });
        QCOMPARE(StatementsDialog::runOnce(parent_.get(), snippet, work_), std::nullopt);
        // Neither Done nor reject drops the kept dialog.
        QCOMPARE(StatementsDialog::kept(), first);
        // No message box was raised in any of the four rounds.
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // A boilerplate line checked in one round stays checked in the next. The second round never
    // touches the list, yet Apply inserts the same text.
    void boilerplateChecksStaySet()
    {
        // In round 0 the handler switches to the Boiler plates tab and checks item 1. Round 1 only
        // presses Apply, so it relies on both the tab and the check kept from round 0.
        for (int round = 0; round < 2; ++round) {
            platform::queueModalHandler([round](QDialog &dialog) {
                auto &d = static_cast<StatementsDialog &>(dialog);
                auto *list = child<QListWidget>(&d, "boilerList");
                // The fixture's boilerplate list has three lines. Item 1 holds typographic quotes,
                // so the comparison also covers characters outside ASCII passing through
                // unchanged.
                QCOMPARE(list->count(), 3);
                QCOMPARE(list->item(1)->text(), QStringLiteral("Plain \u201cquoted\u201d line"));
                if (round == 0) {
                    d.tabs()->setCurrentIndex(StatementsDialog::BoilerPlates);
                    list->item(1)->setCheckState(Qt::Checked);
                }
                child<QPushButton>(&d, "applyBtn")->click();
            });
            // The checked line is inserted with a CR LF pair before and after it.
            QCOMPARE(StatementsDialog::runOnce(parent_.get(), snippet, work_),
                     QStringLiteral("\r\nPlain \u201cquoted\u201d line\r\n"));
        }
    }

    // The border chooser works from a directly built dialog. OK takes the selected row's border,
    // Cancel keeps the previous one, and OK with nothing selected clears the border.
    void theBorderDialogChoosesTheBorder()
    {
        // The dialog is built directly rather than through runOnce, so its methods can be called
        // between the modal handlers.
        StatementsDialog dialog(parent_.get());
        // Its list: borders.txt split at the first semicolon, the first entry
        // selected.
        platform::queueModalHandler([](QDialog &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Box borders..."));
            auto *list = child<QTreeWidget>(&d, "borderList");
            QCOMPARE(list->headerItem()->text(0), QStringLiteral("Border"));
            QCOMPARE(list->headerItem()->text(1), QStringLiteral("Help"));
            // The two columns have fixed widths of 120 and 400.
            QCOMPARE(list->columnWidth(0), 120);
            QCOMPARE(list->columnWidth(1), 400);
            QCOMPARE(list->topLevelItemCount(), 3);
            // Only the first semicolon splits a line, so a second semicolon stays inside the help
            // text.
            QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("Thick; really"));
            // A line that has no semicolon gives an entry with an empty help text.
            QCOMPARE(list->topLevelItem(2)->text(1), QString());
            QCOMPARE(list->selectedItems().value(0), list->topLevelItem(0));
            QCOMPARE(child<QPushButton>(&d, "okBtn")->text(), QStringLiteral("O&k"));
            QCOMPARE(child<QPushButton>(&d, "cancelBtn")->text(), QStringLiteral("&Cancel"));
            // Row 1 is chosen; the check that follows shows its border is "/Border [0 0 3]".
            list->setCurrentItem(list->topLevelItem(1));
            child<QPushButton>(&d, "okBtn")->click();
        });
        // The Borders button opens the chooser modally, and the handler queued above acts inside
        // it.
        child<QPushButton>(&dialog, "bordersBtn")->click();
        QCOMPARE(dialog.border(), QStringLiteral("/Border [0 0 3]"));
        // Cancel keeps it.
        platform::queueModalHandler([](QDialog &d) {
            auto *list = child<QTreeWidget>(&d, "borderList");
            list->setCurrentItem(list->topLevelItem(2));
            child<QPushButton>(&d, "cancelBtn")->click();
        });
        // chooseBorder is the action the button starts, called directly here.
        dialog.chooseBorder();
        QCOMPARE(dialog.border(), QStringLiteral("/Border [0 0 3]"));
        // OK with nothing selected chooses no border, and a link then puts
        // the default one in.
        platform::queueModalHandler([](QDialog &d) {
            child<QTreeWidget>(&d, "borderList")->clearSelection();
            child<QPushButton>(&d, "okBtn")->click();
        });
        dialog.chooseBorder();
        // An empty string is how border() reports that no border is chosen.
        QCOMPARE(dialog.border(), QString());
        dialog.tabs()->setCurrentIndex(StatementsDialog::Movie);
        // The Movie statement, like the Command one, puts the default border in when none is
        // chosen.
        QCOMPARE(dialog.statement(snippet), QStringLiteral("annot([-0.50,-1.25,1.50,-0.75],\"/Border [0 0 1]\",\"\")\n"));
        // Building the statement also stores the default into border(), so later rounds start from
        // it.
        QCOMPARE(dialog.border(), QStringLiteral("/Border [0 0 1]"));
    }

    // Each row names one way in which borders.txt yields nothing usable.
    void theBorderListFallsBackToTheDefaultLine_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("no borders.txt") << QStringLiteral("none");
        QTest::newRow("borders.txt cannot be read") << QStringLiteral("folder");
        QTest::newRow("borders.txt holds no entry") << QStringLiteral("blank");
    }

    // In every case shippedEntries falls back to a list that holds only the default entry.
    void theBorderListFallsBackToTheDefaultLine()
    {
        QFETCH(QString, setup);
        // The temporary folder serves as the program folder. In the "none" row nothing is created,
        // so borders.txt is absent.
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath(QStringLiteral("borders.txt"));
        // A folder named borders.txt makes the path exist while it cannot be read as a file.
        if (setup == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(file));
        // The file holds only line breaks and spaces, so no entry can be taken from it.
        if (setup == QStringLiteral("blank"))
            composertest::writeBytes(file, "\r\n  \r\n");
        // The program folder is pointed at the temporary one, so BorderChooser looks for
        // borders.txt there.
        platform::DataFolders::setProgramFolder(elsewhere.path());
        QCOMPARE(BorderChooser::shippedEntries(), QList<BorderEntry>{composer::defaultBorderEntry()});
        // The default entry's border and help text are pinned, since the shipped list must start
        // with the same entry.
        QCOMPARE(composer::defaultBorderEntry(),
                 (BorderEntry{QStringLiteral("/Border [0 0 1]"), QStringLiteral("Thin outline in blue")}));
    }

    // The colour panel opens a QColorDialog on the current colour. An accepted choice replaces the
    // colour, while a rejected one leaves it as it was.
    void theColourDialogSetsTheColour()
    {
        StatementsDialog dialog(parent_.get());
        // A new dialog starts with black.
        QCOMPARE(dialog.colour(), QColor(Qt::black));
        // It opens on the panel's colour; OK takes the chosen one.
        platform::queueModalHandler([](QDialog &d) {
            // The reference form of dynamic_cast throws std::bad_cast if the modal dialog is not a
            // QColorDialog.
            auto &colours = dynamic_cast<QColorDialog &>(d);
            QCOMPARE(colours.currentColor(), QColor(Qt::black));
            colours.setCurrentColor(Qt::red);
            colours.accept();
        });
        child<QAbstractButton>(&dialog, "colourPanel")->click();
        QCOMPARE(dialog.colour(), QColor(Qt::red));
        dialog.tabs()->setCurrentIndex(StatementsDialog::FontColor);
        // Red becomes the components 1.0, 0.0 and 0.0 on the 0-to-1 scale, each with one decimal,
        // followed by the rg operator.
        QCOMPARE(dialog.statement(snippet), QStringLiteral("pdf(\" 1.0 0.0 0.0 rg \")\n"));
        // Cancel keeps the colour.
        platform::queueModalHandler([](QDialog &d) {
            dynamic_cast<QColorDialog &>(d).setCurrentColor(Qt::green);
            d.reject();
        });
        // chooseColour is the panel's action, called directly. The handler picks green but
        // rejects, so red must remain.
        dialog.chooseColour();
        QCOMPARE(dialog.colour(), QColor(Qt::red));
    }

    // The browse buttons take their answer from the queued file dialog. The movie field keeps only
    // the file name, the sound field keeps the full path, and an empty answer changes nothing.
    void browsingFillsTheNames()
    {
        StatementsDialog dialog(parent_.get());
        dialog.setWorkingFolder(work_);
        // queueName supplies the name that the next file dialog returns.
        platform::FileDialog::queueName(QStringLiteral("/movies/summer/clip.avi"));
        child<QPushButton>(&dialog, "movieBrowse")->click();
        QCOMPARE(child<QLineEdit>(&dialog, "movieName")->text(), QStringLiteral("clip.avi"));
        platform::FileDialog::queueName(QStringLiteral("/sounds/bell.snd"));
        child<QAbstractButton>(&dialog, "soundBrowse")->click();
        QCOMPARE(child<QLineEdit>(&dialog, "soundFile")->text(), QStringLiteral("/sounds/bell.snd"));
        // Cancelled dialogs change nothing.
        platform::FileDialog::queueName(QString());
        dialog.browseMovie();
        QCOMPARE(child<QLineEdit>(&dialog, "movieName")->text(), QStringLiteral("clip.avi"));
        // requests() records each file dialog that was asked for. There are three here: movie,
        // sound and the cancelled movie.
        const QList<platform::FileRequest> requests = platform::FileDialog::requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(0).kind, platform::FileRequest::Open);
        // The filter lists caption and pattern pairs, all separated by vertical bars.
        QCOMPARE(requests.at(0).filter, QStringLiteral("AVI|*.avi|MOV|*.mov|All|*.*"));
        // Both browse dialogs open in the folder given to setWorkingFolder.
        QCOMPARE(requests.at(0).folder, work_);
        QCOMPARE(requests.at(1).kind, platform::FileRequest::Open);
        QCOMPARE(requests.at(1).folder, work_);
    }

    // MoviePreview shows a message for each reason it cannot play a movie. Its message is empty
    // while a movie plays.
    void theMoviePreviewExplainsWhatItCannotPlay()
    {
        StatementsDialog dialog(parent_.get());
        dialog.setWorkingFolder(work_);
        auto *preview = child<MoviePreview>(&dialog, "moviePreview");
        auto *play = child<QPushButton>(&dialog, "playBtn");
        // Nothing chosen, then a name that is not there.
        play->click();
        QVERIFY(preview->message().startsWith(QStringLiteral("Choose a movie file first")));
        child<QLineEdit>(&dialog, "movieName")->setText(QStringLiteral("missing.avi"));
        play->click();
        // The name is looked up in the working folder, and the message shows the full path built
        // there.
        const QString missing = QDir(work_).filePath(QStringLiteral("missing.avi"));
        QCOMPARE(preview->message(), QStringLiteral("The movie file was not found:\n") + missing);
        // A file that is no movie at all: a message in the area, never a
        // crash. The two numbers of a floating window are not part of the name.
        composertest::writeBytes(QDir(work_).filePath(QStringLiteral("broken.avi")), "RIFF....AVI not really\n");
        // The preview strips the two leading numbers, so the missing file is reported as
        // broken.avi and not as the whole text.
        child<QLineEdit>(&dialog, "movieName")->setText(QStringLiteral("320 240 broken.avi"));
        play->click();
        // The failure is awaited for up to 60 seconds, since the backend reports it only after
        // trying to load the file.
        QTRY_VERIFY_WITH_TIMEOUT(!preview->message().isEmpty(), 60000);
        // QVERIFY2 prints the actual message if the check fails.
        QVERIFY2(preview->message().contains(QStringLiteral("cannot be played")), qPrintable(preview->message()));
        child<QPushButton>(&dialog, "stopBtn")->click();
        // A movie that plays shows itself instead of a message (countdown.avi:
        // ten MJPEG frames of 160 by 120 pixels, five a second).
        QVERIFY(QFile::copy(QStringLiteral(KORVEL_FIXTURES "/countdown.avi"),
                            QDir(work_).filePath(QStringLiteral("countdown.avi"))));
        child<QLineEdit>(&dialog, "movieName")->setText(QStringLiteral("countdown.avi"));
        play->click();
        // After 1.5 seconds the movie is still playing, because ten frames at five a second last 2
        // seconds.
        QTest::qWait(1500);
        // An empty message means the movie area shows the film rather than text.
        QCOMPARE(preview->message(), QString());
        child<QPushButton>(&dialog, "stopBtn")->click();
        QVERIFY(MessageBox::shown().isEmpty());
        // A backend that neither starts a file nor fails it is given up
        // after the start limit, with a message instead of a blank area. On
        // a busy machine the backend can load a small movie before even a
        // 1 ms limit is looked at, so a few tries give the limit its chance.
        preview->setStartLimit(std::chrono::milliseconds(1));
        // Up to eight tries of 200 ms each are made, stopping at the first one that leaves a
        // message.
        for (int attempt = 0; attempt < 8 && preview->message().isEmpty(); ++attempt) {
            play->click();
            QTest::qWait(200);
        }
        QVERIFY2(preview->message().startsWith(QStringLiteral("This movie cannot be played here:\nit did not start")),
                 qPrintable(preview->message()));
        // Play again starts afresh.
        preview->setStartLimit(std::chrono::seconds(15));
        play->click();
        QTest::qWait(1500);
        QCOMPARE(preview->message(), QString());
        child<QPushButton>(&dialog, "stopBtn")->click();
    }

    // The note button raises one information box, and MessageBox::shown records that box along
    // with its text.
    void theMovieNoteIsShown()
    {
        StatementsDialog dialog(parent_.get());
        child<QPushButton>(&dialog, "movieNote")->click();
        // Exactly one box is shown, so the click neither opens a second box nor repeats the first.
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().at(0).icon, platform::Icon::Information);
        QCOMPARE(MessageBox::shown().at(0).text,
                 QStringLiteral("Movies would be played within the box\nspecified by the border. If you want the\n"
                                "movie to be played in a floating window\nabove the PDF file, then please put in\n"
                                "two numbers before the filename, separated\nby spaces.\n\nThe movie file should be "
                                "kept SEPARATELY\nin the same folder as the PDF file!\n\nNote: Korvel Composer may "
                                "crash, when\ntesting Movie files from the PDF viewer within\nKorvel."));
    }

    // This checks the tab captions in order, the contents of the font, size, rate and encoding
    // lists, the hints, the accessible names and the button captions.
    void theTabsCaptionsAndHints()
    {
        StatementsDialog dialog(parent_.get());
        QStringList tabs;
        for (int i = 0; i < dialog.tabs()->count(); ++i)
            tabs << dialog.tabs()->tabText(i);
        QCOMPARE(tabs, (QStringList{QStringLiteral("Font"), QStringLiteral("Font Color"), QStringLiteral("Command"),
                                    QStringLiteral("Annotation"), QStringLiteral("URL"), QStringLiteral("Link Page"),
                                    QStringLiteral("Boiler plates"), QStringLiteral("Sound"),
                                    QStringLiteral("Plugins"), QStringLiteral("Movie")}));
        auto *fonts = child<QComboBox>(&dialog, "fontList");
        // The fourteen fonts carry the resource names /F1 through /F14 in list order.
        QCOMPARE(fonts->count(), 14);
        QCOMPARE(fonts->itemText(0), QStringLiteral("Courier (/F1)"));
        QCOMPARE(fonts->itemText(13), QStringLiteral("ZapfDingbats (/F14)"));
        QCOMPARE(child<QComboBox>(&dialog, "fontSize")->itemText(44), QStringLiteral("50"));
        QCOMPARE(child<QComboBox>(&dialog, "rateList")->count(), 5);
        QCOMPARE(child<QComboBox>(&dialog, "encodingList")->itemText(1), QStringLiteral("RAW"));
        // Each pair holds an object name and the exact hint text. Double spaces, line breaks and
        // trailing spaces are all part of the comparison.
        const QList<std::pair<const char *, QString>> hints = {
            {"bordersBtn", QStringLiteral("Select borders, wherever applicable")},
            {"applyBtn", QStringLiteral("Insert the required PDF statements to reflect the selected attributes")},
            {"doneBtn", QStringLiteral("Close this dialog without doing anything")},
            {"fontSize", QStringLiteral("Select a font size (1 point=1/72 inch)")},
            {"colourPanel", QStringLiteral("Click here to change color of font")},
            {"boilerList", QStringLiteral("Check the statements you need to insert ")},
            {"soundOptional", QStringLiteral("Please give both values (i.e encoding \nAND sample rate),  if you do "
                                             "decide \nto exercise this option")},
            {"movieNote", QStringLiteral("Read this note, at least once!")},
            {"pluginList",
             QStringLiteral("These shared object (.so) files are in the plugins folder\nof your Korvel installation")},
        };
        for (const auto &[name, hint] : hints) {
            // The same hint must serve as both the tooltip and the accessible description.
            QCOMPARE(child<QWidget>(&dialog, name)->toolTip(), hint);
            QCOMPARE(child<QWidget>(&dialog, name)->accessibleDescription(), hint);
        }
        // This is field 0 of commandBox as the fixture's boxField finds it, and its hint explains
        // the box's horizontal position.
        QCOMPARE(boxField(dialog, "commandBox", 0)->toolTip(),
                 QStringLiteral("Horizontal  distance from the bottom \nleft corner of page to the bottom left \n"
                                "corner of box"));
        // Fields are named for the keyboard and assistive technology by
        // their captions.
        for (const char *name : {"fontSize", "leading", "commandField", "annotationText", "urlField", "pageField",
                                 "soundFile", "rateList", "movieName", "pluginList"})
            QVERIFY2(!child<QWidget>(&dialog, name)->accessibleName().isEmpty(), name);
        // The accessible name is the caption exactly as shown, double space included.
        QCOMPARE(child<QWidget>(&dialog, "leading")->accessibleName(), QStringLiteral("Leading  (in points)"));
        QCOMPARE(child<QPushButton>(&dialog, "applyBtn")->text(), QStringLiteral("&Apply"));
        QCOMPARE(child<QPushButton>(&dialog, "doneBtn")->text(), QStringLiteral("&Done"));
        QCOMPARE(child<QPushButton>(&dialog, "bordersBtn")->text(), QStringLiteral("&Borders..."));
    }

    // Both rows name a tab that has a box, a file name field and a browse button.
    void tabGoesFromTheBoxToTheNameAndItsButton_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        QTest::newRow("sound") << int(StatementsDialog::Sound) << QStringLiteral("soundBox") << QStringLiteral("soundFile")
                               << QStringLiteral("soundBrowse");
        QTest::newRow("movie") << int(StatementsDialog::Movie) << QStringLiteral("movieBox") << QStringLiteral("movieName")
                               << QStringLiteral("movieBrowse");
    }

    // Keyboard order on the Sound and Movie tabs works as follows. Ctrl+Tab lands in field 0 of
    // the tab's box, and Tab from field 3 moves to the name field and then to its browse button.
    void tabGoesFromTheBoxToTheNameAndItsButton()
    {
        QFETCH(int, tab);
        QFETCH(QString, box);
        QFETCH(QString, name);
        QFETCH(QString, button);
        StatementsDialog dialog(parent_.get());
        dialog.show();
        // The window must be active, so that focus moves and key events reach the focus widget.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Ctrl+Tab from the Font tab on: the keyboard lands in the box.
        for (int i = StatementsDialog::Font; i != tab; i = (i + 1) % dialog.tabs()->count())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        // The loop above steps through the tabs starting from Font, wrapping modulo the tab count.
        // It presses Ctrl+Tab on whatever has focus until the wanted tab is current.
        QCOMPARE(dialog.tabs()->currentIndex(), tab);
        QCOMPARE(QApplication::focusWidget(), boxField(dialog, qPrintable(box), 0));
        // Field 3 is the field from which Tab is expected to leave the box for the name field.
        boxField(dialog, qPrintable(box), 3)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), button);
    }

    // Return in the annotation text presses Apply instead of adding a line break. The text stays
    // "note" and the dialog closes as accepted.
    void enterInTheAnnotationPressesApply()
    {
        StatementsDialog dialog(parent_.get());
        dialog.show();
        // Key events are sent only once the window is exposed on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.tabs()->setCurrentIndex(StatementsDialog::Annotation);
        auto *text = child<QPlainTextEdit>(&dialog, "annotationText");
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("note"));
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(text->toPlainText(), QStringLiteral("note"));
        // An Accepted result shows that Return went through Apply and not through Done.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    // Switching tabs or showing the dialog again never changes its size. A minimum equal to the
    // maximum also keeps the user from resizing it.
    void theSizeStaysFixedWhateverTabsWereSeen()
    {
        StatementsDialog dialog(parent_.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QSize first = dialog.size();
        for (int tab = 0; tab < dialog.tabs()->count(); ++tab) {
            dialog.tabs()->setCurrentIndex(tab);
            // processEvents lets any layout change from the tab switch take effect before the size
            // is measured.
            QCoreApplication::processEvents();
            QCOMPARE(dialog.size(), first);
        }
        dialog.hide();
        dialog.show();
        QCoreApplication::processEvents();
        QCOMPARE(dialog.size(), first);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    // The plugin list is read again from the plugins folder on each runOnce call and is ordered by
    // name. The selection follows the plugin's name, not its row.
    void thePluginListIsReadForEachRound()
    {
        // This joins the texts of the list entries with spaces, so the whole list is compared in
        // one step.
        const auto names = [](StatementsDialog &d) {
            QStringList texts;
            auto *list = child<QListWidget>(&d, "pluginList");
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
            return texts.join(u' ');
        };
        platform::queueModalHandler([&](QDialog &dialog) {
            auto &d = static_cast<StatementsDialog &>(dialog);
            // These are the fixture's plugins, in name order.
            QCOMPARE(names(d), QStringLiteral("crash.so good.so high_bytes.so lines.so not_a_library.so "
                                              "null_text.so only_main.so"));
            // The check fails if selectPlugin reports that it could not select lines.so.
            QVERIFY(selectPlugin(d, QStringLiteral("lines.so")));
            // Rejecting still returns std::nullopt, and the selection stays in the kept dialog.
            d.reject();
        });
        QCOMPARE(StatementsDialog::runOnce(parent_.get(), snippet, work_), std::nullopt);
        // A plug-in copied in meanwhile is there the next time; the selection
        // stays with its name.
        const QString added = program_ + QStringLiteral("/plugins/added.so");
        // A symbolic link to good.so appears as a new plugin, and its name sorts ahead of all the
        // others.
        QVERIFY(QFile::link(QStringLiteral(KORVEL_TEST_PLUGINS "/good.so"), added));
        platform::queueModalHandler([&](QDialog &dialog) {
            auto &d = static_cast<StatementsDialog &>(dialog);
            QVERIFY(names(d).startsWith(QStringLiteral("added.so crash.so")));
            const QList<QListWidgetItem *> selected = child<QListWidget>(&d, "pluginList")->selectedItems();
            QCOMPARE(selected.size(), 1);
            // lines.so moved down one row once added.so arrived, yet it is still the selected
            // entry.
            QCOMPARE(selected.first()->text(), QStringLiteral("lines.so"));
            d.reject();
        });
        QCOMPARE(StatementsDialog::runOnce(parent_.get(), snippet, work_), std::nullopt);
        // Removing the link returns the plugins folder to its earlier set.
        QVERIFY(QFile::remove(added));
        // Without a plugins folder the list shows the program's folder.
        QTemporaryDir bare;
        platform::DataFolders::setProgramFolder(bare.path());
        // With no plugins subfolder, pluginFolder gives the cleaned program folder itself.
        QCOMPARE(platform::DataFolders::pluginFolder(), QDir::cleanPath(bare.path()));
    }

    // The Plugins tab chooses its first plug-in, so Apply runs one at once;
    // with none to run, Apply says what to choose instead of doing nothing.
    void thePluginsTabChoosesItsFirstPlugin_data()
    {
        // The rows pair the installed plugins with the inserted text and the warning that is
        // expected.
        QTest::addColumn<QStringList>("installed");
        // A true value clears the automatic selection before Apply is pressed.
        QTest::addColumn<bool>("deselected");  // the user took the selection away (Ctrl+click)
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("message");
        // In the last row, %1 is filled with the temporary program folder when the expected list
        // is built.
        QTest::newRow("the first of two at once") << QStringList{"good", "lines"} << false
                                                  << QStringLiteral("good 2.0 1.5 2.25 3 0.5") << QString();
        QTest::newRow("none selected") << QStringList{"good", "lines"} << true << QString()
                                       << QStringLiteral("No plugin is selected.\nChoose one of the installed "
                                                         "plugins, then Apply:\ngood.so\nlines.so");
        QTest::newRow("none installed") << QStringList{} << false << QString()
                                        << QStringLiteral("No plugin is installed.\nPlugins are shared libraries "
                                                          "(.so files) kept in:\n%1/plugins");
    }

    // Each row builds a fresh program folder that holds a linked plugin host and links to the
    // chosen plugins.
    void thePluginsTabChoosesItsFirstPlugin()
    {
        QFETCH(QStringList, installed);
        QFETCH(bool, deselected);
        QFETCH(QString, inserted);
        QFETCH(QString, message);
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkpath(QStringLiteral("plugins")));
        // The plugin host is linked in under the name kordoc-plugin-host inside the program
        // folder.
        QVERIFY(QFile::link(QStringLiteral(KORVEL_PLUGIN_HOST_PATH), program.filePath(QStringLiteral("kordoc-plugin-host"))));
        for (const QString &name : installed)
            QVERIFY(QFile::link(QStringLiteral(KORVEL_TEST_PLUGINS "/%1.so").arg(name),
                                program.filePath(QStringLiteral("plugins/%1.so").arg(name))));
        // Later lookups of the plugin host and the plugins folder resolve against this temporary
        // folder.
        platform::DataFolders::setProgramFolder(program.path());
        platform::queueModalHandler([&](QDialog &dialog) {
            auto &d = static_cast<StatementsDialog &>(dialog);
            d.tabs()->setCurrentIndex(StatementsDialog::Plugins);
            auto *list = child<QListWidget>(&d, "pluginList");
            if (deselected)
                list->clearSelection();
            else if (!installed.isEmpty()) {
                // Without deselection and with plugins installed, exactly the first plugin by name
                // is selected.
                const QList<QListWidgetItem *> chosen = list->selectedItems();
                QCOMPARE(chosen.size(), 1);
                QCOMPARE(chosen.first()->text(), installed.first() + QStringLiteral(".so"));
                // The keyboard stands on it too.
                QCOMPARE(list->currentItem(), chosen.first());
            }
            child<QPushButton>(&d, "applyBtn")->click();
        });
        // In the two warning rows, runOnce still returns a value, an empty text. A std::optional
        // holding no value never compares equal to a QString.
        QCOMPARE(StatementsDialog::runOnce(parent_.get(), snippet, work_), inserted);
        // A row with no message expects no box at all, so an empty list is used.
        const QStringList expected =
            message.isEmpty() ? QStringList() : QStringList{message.arg(program.path())};
        QCOMPARE(shownTexts(), expected);
        // Every box shown in these rows must be a warning.
        for (const platform::ShownBox &box : MessageBox::shown())
            QCOMPARE(box.icon, platform::Icon::Warning);
    }

    // These are the lists, plugin host and sample plugin that the build places beside the program.
    void theShippedListsAreUsable()
    {
        // The lists the build puts beside the program: every border has its
        // help, and every boilerplate line is a line of its own.
        platform::DataFolders::setProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR));
        const QList<BorderEntry> borders = BorderChooser::shippedEntries();
        // There are at least five borders, and the list begins with the same default entry used as
        // the fallback.
        QVERIFY(borders.size() >= 5);
        QCOMPARE(borders.first(), composer::defaultBorderEntry());
        for (const BorderEntry &entry : borders) {
            QVERIFY2(entry.border.startsWith(QStringLiteral("/Border [")), qPrintable(entry.border));
            QVERIFY2(!entry.help.isEmpty(), qPrintable(entry.border));
        }
        // The plugin host must be executable, and the sample plugin must be present both as a
        // library and as its source.
        QVERIFY(QFileInfo(platform::DataFolders::pluginHost()).isExecutable());
        QVERIFY(QFileInfo::exists(platform::DataFolders::pluginFolder() + QStringLiteral("/plug.so")));
        QVERIFY(QFileInfo::exists(platform::DataFolders::pluginFolder() + QStringLiteral("/plug.c")));
    }

    // This covers the whole path through the workspace. Double-clicking a snippet frame opens the
    // stream editor, whose insert button runs the dialog rounds and places each result in the text
    // area.
    void theWorkspaceEditorInsertsFromTheDialog()
    {
        QSettings settings(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        // Settings/initdir is set to the test's working folder before the workspace is built.
        settings.setValue(QStringLiteral("Settings/initdir"), work_);
        settings.sync();
        auto workspace = std::make_unique<Workspace>();
        workspace->resize(1200, 800);
        workspace->show();
        QVERIFY(QTest::qWaitForWindowExposed(workspace.get()));
        // A page is added first, so that a file can be dropped onto the publication.
        QTest::mouseClick(child<QPushButton>(workspace.get(), "AddPageBtn"), Qt::LeftButton);
        composer::Publication &publication = workspace->publication();
        // The dropped snippet's text is "ab", as the leading "a" of the expected result shows.
        composer::SnippetUse *use = publication.dropFile("ab", Inches{0.25, 7, 3, 3});
        // Double-clicking the snippet's frame opens the stream editor for it.
        QTest::mouseDClick(workspace->pageArea().frameOf(use), Qt::LeftButton);
        StreamEditor *editor = workspace->editor();
        QVERIFY(editor->isVisible());
        // The b is selected: the first statement replaces it, the plug-in's
        // text follows at the caret, Done ends the rounds.
        QTextCursor cursor = editor->textArea()->textCursor();
        cursor.setPosition(1);
        // The anchor at 1 and the position at 2 select exactly the "b".
        cursor.setPosition(2, QTextCursor::KeepAnchor);
        editor->textArea()->setTextCursor(cursor);
        // Three handlers are queued, one for each round: a font statement, a plugin run and Done.
        // They are consumed in the order queued.
        platform::queueModalHandler([&](QDialog &dialog) {
            auto &d = static_cast<StatementsDialog &>(dialog);
            QCOMPARE(d.parentWidget(), editor);
            d.tabs()->setCurrentIndex(StatementsDialog::Font);
            // Font index 5 is /F6, so the first statement sets /F6 at size 10 with 10 points of
            // leading.
            child<QComboBox>(&d, "fontList")->setCurrentIndex(5);
            child<QPushButton>(&d, "applyBtn")->click();
        });
        platform::queueModalHandler([](QDialog &dialog) {
            auto &d = static_cast<StatementsDialog &>(dialog);
            d.tabs()->setCurrentIndex(StatementsDialog::Plugins);
            QVERIFY(selectPlugin(d, QStringLiteral("good.so")));
            child<QPushButton>(&d, "applyBtn")->click();
        });
        platform::queueModalHandler([](QDialog &dialog) { child<QPushButton>(&dialog, "doneBtn")->click(); });
        // The insert button starts the rounds. The click returns only after Done has ended the
        // loop.
        QTest::mouseClick(child<QToolButton>(editor, "insertPdfBtn"), Qt::LeftButton);
        // The plug-in had the snippet window's inches.
        const composer::Inches at = publication.inchesOf(use);
        // Printing 'g' with 17 significant digits reproduces each double exactly, so the
        // comparison checks the precise inches passed to the plugin.
        const QString values = QStringList{QString::number(at.x, 'g', 17), QString::number(at.y, 'g', 17),
                                           QString::number(at.width, 'g', 17), QString::number(at.height, 'g', 17)}
                                   .join(u' ');
        // The font statement replaced the selected "b", ending in a line break, and the plugin's
        // text followed at the caret.
        QCOMPARE(editor->textArea()->toPlainText(),
                 QStringLiteral("apdf(\" /F6 10 Tf 10 TL \")\ngood 2.0 ") + values);
        QVERIFY(MessageBox::shown().isEmpty());
        // The text and the publication are marked unmodified, so the reset below meets no unsaved
        // changes.
        editor->textArea()->document()->setModified(false);
        publication.setModified(false);
        workspace.reset();
    }
};

// QTEST_MAIN creates the application and runs the slots in declaration order. The moc include
// supplies the meta-object code that Q_OBJECT needs in a .cpp file.
QTEST_MAIN(StatementsTest)
#include "statements_test.moc"

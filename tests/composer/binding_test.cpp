// SPDX-License-Identifier: Apache-2.0
// The composer's publication actions against the real engine library:
// Create PDF, the HTML loader, Save SIM and Open SIM, with their dialogs and
// boxes answered through the seams.
#include "commands/document.h"
#include "composertest.h"
#include "engine/actions.h"
#include "engine/binding.h"
#include "model/numbers.h"
#include "model/publication.h"
#include "model/statements.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

using namespace composer;
using composertest::shownTexts;
using platform::MessageBox;

namespace {

// What the window around the actions answers, set by each test.
struct Host {
    QString folder;
    bool dialog = true;
    bool editorCloses = true;
    QStringList shownPdfs;
    ActionsHost answers()
    {
        ActionsHost host;
        host.workingFolder = [this] { return folder; };
        host.showSaveDialog = [this] { return dialog; };
        host.closeEditor = [this] { return editorCloses; };
        return host;
    }
};

// The publication, the binding and the actions as the workspace holds them.
struct Composer {
    Publication publication;
    PublicationDocument document{publication};
    EngineBinding binding{publication};
    Host host;
    PublicationActions actions{document, binding, host.answers()};
    explicit Composer(const QString &folder)
    {
        host.folder = folder;
        binding.start();
        QObject::connect(&actions, &PublicationActions::pdfCreated,
                         [this](const QString &fileName) { host.shownPdfs << fileName; });
    }
    SnippetUse *place(const QByteArray &stream, const Inches &at)
    {
        SnippetUse *use = document.dropFile(stream, Inches{0, 0, 2.94, 2.86});
        document.placeSnippet(use->number(), at);
        return use;
    }
    QList<QByteArray> pushed() const
    {
        QList<QByteArray> facts;
        publication.push([&](const QByteArray &fact) { facts.append(fact); });
        return facts;
    }
    void addPage(const QString &w, const QString &h)
    {
        publication.setPageFields(w, h);
        document.addPage();
    }
};

}  // namespace

class BindingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(composertest::localeAsExpected(), "the comma locale is not installed");
        QVERIFY(dir_.isValid());
        composertest::useSeams(dir_);
        QDir::setCurrent(dir_.path());
    }

    void init() { composertest::resetSeams(); }

    void tracedRequest()
    {
        composertest::writeBytes(dir_.filePath(QStringLiteral("a.txt")), "Hello from the traced request\n");
        Composer c(dir_.path());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("10.5"));
        c.place("a.txt", Inches{1, 2, 3, 4});
        const QString pdf = dir_.filePath(QStringLiteral("new.pdf"));
        platform::FileDialog::queueName(pdf);
        QVERIFY(c.actions.createPdf({}));
        const platform::FileRequest request = platform::FileDialog::requests().value(0);
        QCOMPARE(request.title, QStringLiteral("Create PDF ..."));
        QCOMPARE(request.folder, dir_.path());
        QCOMPARE(request.defaultName, QStringLiteral("new.pdf"));
        QCOMPARE(composertest::pdfReadersComplaint(pdf), QString());
        QVERIFY(composertest::pdfText(pdf).contains(QStringLiteral("Hello from the traced request")));
        const QByteArray bytes = composertest::readBytes(pdf);
        QVERIFY(bytes.contains(" /MediaBox [ 0.00 0.00 612.00 756.00 ]"));
        QVERIFY(bytes.contains(" q /Snip1 Do Q"));
        QCOMPARE(c.host.shownPdfs, QStringList{pdf});
        QCOMPARE(c.actions.createPdfHint(), QStringLiteral("Create PDF (") + pdf + QStringLiteral(")"));
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void withoutDialogTheEarlierNamesAreUsed()
    {
        Composer c(dir_.path());
        c.host.dialog = false;
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        QVERIFY(c.actions.createPdf({}));
        QVERIFY(c.actions.saveSim());
        QVERIFY(QFileInfo::exists(dir_.filePath(QStringLiteral("new.pdf"))));
        QVERIFY(QFileInfo::exists(dir_.filePath(QStringLiteral("default.sim"))));
        QVERIFY(platform::FileDialog::requests().isEmpty());
    }

    void saveThenReopen()
    {
        const QString jpeg = dir_.filePath(QStringLiteral("pic.jpg"));
        QVERIFY(QImage(64, 48, QImage::Format_RGB32).save(jpeg, "JPEG"));
        Composer c(dir_.path());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        SnippetUse *text = c.place("first line\r\nsecond \"line\"", Inches{1.234, 2.345, 3.96, 1.04});
        c.document.turnSnippet(text->number(), QStringLiteral("-90"));
        c.document.setReloc(text->number(), QStringLiteral("1"));
        c.place(QFile::encodeName(jpeg), Inches{4, 5, 1, 1});
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        c.publication.setChooserIndex(0);
        c.document.insertSnippet(Inches{});
        c.addPage(QStringLiteral("11"), QStringLiteral("8.5"));
        c.document.setExtras({"toc(1,\"Start\",goto(1,\"\"),0,1,1,empty)", "info(\"Ada\",\"composer\",\"T\",\"S\",\"K\")"});
        const QString sim = dir_.filePath(QStringLiteral("pub.sim"));
        platform::FileDialog::queueName(sim);
        QSignalSpy titles(&c.actions, &PublicationActions::titleChanged);
        QVERIFY(c.actions.saveSim());
        QVERIFY(!c.publication.isModified());
        QCOMPARE(titles.value(0).value(0).toString(), QStringLiteral("Korvel Composer: ") + sim);

        Composer d(dir_.path());
        d.actions.openSimFile(sim);
        QVERIFY(MessageBox::shown().isEmpty());
        Publication &p = d.publication;
        QCOMPARE(p.pageCount(), 3);
        QCOMPARE(p.page(0)->caption(1), QStringLiteral("Page: 1 (8.50\" x 11.00\")"));
        QCOMPARE(p.page(2)->caption(3), QStringLiteral("Page: 3 (11.00\" x 8.50\")"));
        // The engine saves pictures first: the picture is snippet 1 now.
        // The picture lies in the current folder: it keeps its name there.
        QCOMPARE(p.streams(), (QList<QByteArray>{"pic.jpg", "first line\r\nsecond \"line\""}));
        QCOMPARE(p.chooser(), (QStringList{"1", "2", "New"}));
        QCOMPARE(p.page(0)->uses().size(), std::size_t(2));
        QCOMPARE(p.page(1)->uses().size(), std::size_t(1));
        const SnippetUse *back = p.usesOf(2).front();
        // Positions come back to two decimals, text sizes to one, and the
        // angle with its sign.
        const Inches in = p.inchesOf(back);
        QCOMPARE(fixed(in.x, 2), QStringLiteral("1.23"));
        QCOMPARE(fixed(in.width, 2), QStringLiteral("4.00"));
        QCOMPARE(fixed(in.height, 2), QStringLiteral("1.00"));
        QCOMPARE(p.shape(2).angle, QStringLiteral("-90.0"));
        QCOMPARE(p.shape(2).reloc, QStringLiteral("1"));
        QCOMPARE(p.extras(), (QList<QByteArray>{"info(\"Ada\",\"composer\",\"T\",\"S\",\"K\")",
                                                "toc(1,\"Start\",goto(1,\"\"),0,1,1,empty)"}));
        QVERIFY(!p.isModified());
        QCOMPARE(d.actions.simName(), sim);
    }

    void failedSaveKeepsTheWork()
    {
        Composer c(dir_.path());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        QVERIFY(c.publication.isModified());
        const QString sim = dir_.filePath(QStringLiteral("no-such-folder/pub.sim"));
        platform::FileDialog::queueName(sim);
        QSignalSpy titles(&c.actions, &PublicationActions::titleChanged);
        QVERIFY(!c.actions.saveSim());
        QVERIFY(c.publication.isModified());
        QCOMPARE(titles.count(), 0);
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].icon, platform::Icon::Error);
        QVERIFY(MessageBox::shown()[0].text.endsWith(QStringLiteral("was NOT saved!")));
    }

    void undeletablePdfCallsNoEngineFunction()
    {
        const QString pdf = dir_.filePath(QStringLiteral("kept.pdf"));
        composertest::writeBytes(pdf, "%PDF-1.2 an older file");
        // An immutable file cannot be deleted, not even by root.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), pdf}) != 0)
            QSKIP("this file system cannot make a file immutable");
        Composer c(dir_.path());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        const int calls = c.binding.callCount();
        platform::FileDialog::queueName(pdf);
        QSignalSpy hints(&c.actions, &PublicationActions::createPdfHintChanged);
        const bool produced = c.actions.createPdf({});
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), pdf});
        QVERIFY(!produced);
        QCOMPARE(c.binding.callCount(), calls);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Could not delete earlier copy of PDF file\rMaybe it has been "
                                                          "set as readonly?\rOr it is in use by some other program?")});
        QCOMPARE(hints.value(0).value(0).toString(), QStringLiteral("Create PDF (") + pdf + QStringLiteral(")"));
        QCOMPARE(composertest::readBytes(pdf), QByteArray("%PDF-1.2 an older file"));
        QVERIFY(c.host.shownPdfs.isEmpty());
    }

    void shiftWritesOnlyTheHtmlLoader()
    {
        Composer c(dir_.path());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        const int calls = c.binding.callCount();
        const QString html = dir_.filePath(QStringLiteral("load.html"));
        platform::FileDialog::queueName(html);
        QVERIFY(!c.actions.createPdf(Qt::ShiftModifier));
        QCOMPARE(platform::FileDialog::requests().value(0).title, QStringLiteral("Create an HTML loader for new.pdf"));
        QCOMPARE(composertest::readBytes(html),
                 QByteArray("<html><body bkcolor=white><h2>Click here to load <a href=\"new.pdf\">new.pdf</a></h2>"
                            "</body></html>\r\n"));
        QCOMPARE(c.binding.callCount(), calls);
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("new.pdf"))) || calls > 0);
        // With Ctrl as well it is a PDF again.
        const QString pdf = dir_.filePath(QStringLiteral("both.pdf"));
        platform::FileDialog::queueName(pdf);
        QVERIFY(c.actions.createPdf(Qt::ShiftModifier | Qt::ControlModifier));
        QVERIFY(QFileInfo::exists(pdf));
    }

    void htmlLoaderEscapesTheName()
    {
        QCOMPARE(PublicationActions::htmlLoader("a&b<\"c\">.pdf"),
                 QByteArray("<html><body bkcolor=white><h2>Click here to load <a href=\"a&amp;b&lt;&quot;c&quot;&gt;.pdf\">"
                            "a&amp;b&lt;&quot;c&quot;&gt;.pdf</a></h2></body></html>\r\n"));
    }

    void noEngineCallWhileOneRuns()
    {
        Composer c(dir_.path());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        c.document.setExtras({"junk("});
        c.host.dialog = false;
        int callsDuringBox = -1;
        int callsAfterNested = -1;
        bool busyDuringBox = false;
        // While the engine's message box is open inside producepdf, the user
        // presses Create PDF, Save and Open again.
        MessageBox::setAnswerer([&](const platform::ShownBox &) -> int {
            callsDuringBox = c.binding.callCount();
            busyDuringBox = c.binding.isBusy();
            c.actions.createPdf({});
            c.actions.saveSim();
            c.actions.openSimFile(dir_.filePath(QStringLiteral("default.sim")));
            callsAfterNested = c.binding.callCount();
            return platform::Ok;
        });
        c.actions.createPdf({});
        MessageBox::setAnswerer({});
        QVERIFY(busyDuringBox);
        QCOMPARE(callsAfterNested, callsDuringBox);
        QVERIFY(!c.binding.isBusy());
        // One message: the bad extra. No call was refused by the engine.
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(!MessageBox::shown()[0].text.contains(QStringLiteral("2107")));
    }

    void editorThatStaysOpenStopsTheSave()
    {
        Composer c(dir_.path());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        c.host.editorCloses = false;
        const int calls = c.binding.callCount();
        platform::FileDialog::queueName(dir_.filePath(QStringLiteral("x.sim")));
        QVERIFY(!c.actions.saveSim());
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("The editor should be closed before any saving")});
        QCOMPARE(c.binding.callCount(), calls);
    }

    void openAsksOneQuestionAndUndoBringsThePagesBack()
    {
        Composer c(dir_.path());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        c.place("kept", Inches{1, 1, 1, 1});
        const QString other = dir_.filePath(QStringLiteral("one-question.sim"));
        composertest::writeBytes(other, "apage([paper(0,0,5,5)],[])\napage([paper(0,0,6,6)],[])\n");
        // Cancel ends it at the question; No and a cancelled dialog change
        // nothing either.
        MessageBox::queueAnswer(platform::Cancel);
        c.actions.openSim();
        MessageBox::queueAnswer(platform::No);
        c.actions.openSim();
        QCOMPARE(platform::FileDialog::requests().size(), 1);
        QCOMPARE(c.publication.pageCount(), 1);
        QCOMPARE(c.publication.stream(1), QByteArray("kept"));
        composertest::resetSeams();
        MessageBox::queueAnswer(platform::No);
        platform::FileDialog::queueName(other);
        c.actions.openSim();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Publication has changed. Save before opening another?")});
        QCOMPARE(c.publication.pageCount(), 2);
        QCOMPARE(c.document.undoStack().undoText(), QStringLiteral("Open one-question.sim"));
        c.document.undoStack().undo();
        QCOMPARE(c.publication.pageCount(), 1);
        QCOMPARE(c.publication.stream(1), QByteArray("kept"));
        QVERIFY(c.publication.isModified());
    }

    // Open A, Open B, Undo: A's pages and A's name are back, and Save
    // writes A, leaving B as it was. Undo of deleting every page brings
    // the name back too; an emptied publication asks before it replaces a
    // sim that is there.
    void undoOfOpenBringsBackTheFileNames()
    {
        const QString a = dir_.filePath(QStringLiteral("names-a.sim"));
        const QString b = dir_.filePath(QStringLiteral("names-b.sim"));
        const QByteArray bBytes = "apage([paper(0,0,5,5)],[])\napage([paper(0,0,6,6)],[])\n";
        composertest::writeBytes(a, "apage([paper(0,0,8.5,11)],[])\n");
        composertest::writeBytes(b, bBytes);
        Composer c(dir_.path());
        c.host.dialog = false;
        QSignalSpy titles(&c.actions, &PublicationActions::titleChanged);
        c.actions.openSimFile(a);
        platform::FileDialog::queueName(b);
        c.actions.openSim();
        QCOMPARE(c.actions.simName(), b);
        QCOMPARE(c.actions.pdfName(), dir_.filePath(QStringLiteral("names-b.pdf")));
        c.document.undoStack().undo();
        QCOMPARE(c.publication.pageCount(), 1);
        QCOMPARE(c.actions.simName(), a);
        QCOMPARE(c.actions.pdfName(), dir_.filePath(QStringLiteral("names-a.pdf")));
        QCOMPARE(titles.constLast().value(0).toString(), QStringLiteral("Korvel Composer: ") + a);
        c.document.undoStack().redo();
        QCOMPARE(c.actions.simName(), b);
        QCOMPARE(titles.constLast().value(0).toString(), QStringLiteral("Korvel Composer: ") + b);
        c.document.undoStack().undo();
        c.addPage(QStringLiteral("4"), QStringLiteral("4"));
        QVERIFY(c.actions.saveSim());
        QCOMPARE(composertest::readBytes(b), bBytes);
        QVERIFY(composertest::readBytes(a).contains("paper(0,0,4,4)"));

        // Deleting every page forgets the name; its undo brings it back.
        const QByteArray aBytes = composertest::readBytes(a);
        MessageBox::queueAnswer(platform::Yes);
        QVERIFY(c.actions.deleteAllPages());
        QCOMPARE(c.actions.simName(), QStringLiteral("default.sim"));
        c.addPage(QStringLiteral("3"), QStringLiteral("3"));
        // default.sim is there, and was not chosen for this publication:
        // Save asks, and a cancelled dialog writes nothing.
        const QString stored = dir_.filePath(QStringLiteral("default.sim"));
        composertest::writeBytes(stored, "apage([paper(0,0,7,7)],[])\n");
        const QByteArray storedBytes = composertest::readBytes(stored);
        QVERIFY(!c.actions.saveSim());
        QCOMPARE(platform::FileDialog::requests().size(), 2);
        QCOMPARE(composertest::readBytes(stored), storedBytes);
        c.document.undoStack().undo();  // the page
        c.document.undoStack().undo();  // deleting every page
        QCOMPARE(c.actions.simName(), a);
        QCOMPARE(c.publication.pageCount(), 2);
        QVERIFY(c.actions.saveSim());
        QCOMPARE(composertest::readBytes(a), aBytes);
        QCOMPARE(composertest::readBytes(stored), storedBytes);
    }

    void createPdfProposesThePublicationsOwnName()
    {
        const QString sim = dir_.filePath(QStringLiteral("Letter.SIM"));
        composertest::writeBytes(sim, "apage([paper(0,0,8.5,11)],[])\n");
        Composer c(dir_.path());
        c.actions.openSimFile(sim);
        const QString chosen = dir_.filePath(QStringLiteral("chosen.pdf"));
        platform::FileDialog::queueName(chosen);
        QVERIFY(c.actions.createPdf({}));
        // The name last used for this publication comes next; a publication
        // without a sim gets the last name used at all.
        QVERIFY(!c.actions.createPdf({}));
        MessageBox::queueAnswer(platform::Yes);
        QVERIFY(c.actions.deleteAllPages());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        QVERIFY(!c.actions.createPdf({}));
        QStringList proposed;
        for (const platform::FileRequest &request : platform::FileDialog::requests())
            proposed << request.defaultName;
        QCOMPARE(proposed, (QStringList{dir_.filePath(QStringLiteral("Letter.pdf")), chosen, chosen}));
    }

    void partlyLoadedSimIsNotSavedOver()
    {
        const QString sim = dir_.filePath(QStringLiteral("broken.sim"));
        composertest::writeBytes(sim, "apage([paper(0,0,8.5,11)],[])\napage([paper(0,0,5,5)],[])\nnot a fact\n"
                                      "apage([paper(0,0,4,4)],[])\n");
        Composer c(dir_.path());
        c.actions.openSimFile(sim);
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(MessageBox::shown()[0].text.endsWith(QStringLiteral("was NOT loaded!")));
        QCOMPARE(c.publication.pageCount(), 2);  // what loaded is shown
        QCOMPARE(c.actions.simName(), QStringLiteral("default.sim"));
    }

    void oddNamesAndBytesSurvive()
    {
        // A file name with blanks, quotes, a backslash and non-ASCII bytes,
        // and an inline stream of every byte but NUL and CR.
        const QByteArray name = QFile::encodeName(dir_.path()) + "/my \"odd\" \\ na\xc3\xa9me \xff.txt";
        // Written by its bytes: the name is not valid UTF-8.
        std::FILE *file = std::fopen(name.constData(), "wb");
        QVERIFY(file);
        std::fputs("Text from an oddly named file\n", file);
        std::fclose(file);
        QByteArray bytes;
        for (int b = 1; b < 256; ++b)
            if (b != '\r')
                bytes.append(static_cast<char>(b));
        Composer c(dir_.path());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        c.place(name, Inches{1, 1, 4, 1});
        c.place(bytes, Inches{1, 3, 4, 4});
        const QString pdf = dir_.filePath(QStringLiteral("odd.pdf"));
        platform::FileDialog::queueName(pdf);
        QVERIFY(c.actions.createPdf({}));
        QCOMPARE(composertest::pdfReadersComplaint(pdf), QString());
        QVERIFY(composertest::pdfText(pdf).contains(QStringLiteral("Text from an oddly named file")));
        const QString sim = dir_.filePath(QStringLiteral("odd name \u00e9.sim"));
        platform::FileDialog::queueName(sim);
        QVERIFY(c.actions.saveSim());
        Composer d(dir_.path());
        d.actions.openSimFile(sim);
        QVERIFY(MessageBox::shown().isEmpty());
        // The line feed comes back as CR LF, as the editor shows it.
        QByteArray expected = bytes;
        expected.replace("\n", "\r\n");
        QCOMPARE(d.publication.streams(), (QList<QByteArray>{name.mid(QFile::encodeName(dir_.path()).size() + 1), expected}));
        std::remove(name.constData());  // a name the temporary folder cannot spell
    }

    // A publication moved with its files to another folder still shows
    // them: names of files inside the folder they are looked up in are
    // kept relative to it; a file elsewhere keeps its full name.
    void namesStayRelativeWhenTheFolderMoves()
    {
        const QString before = dir_.filePath(QStringLiteral("moving"));
        const QString after = dir_.filePath(QStringLiteral("moved"));
        QVERIFY(QDir().mkpath(before + QStringLiteral("/texts")));
        composertest::writeBytes(before + QStringLiteral("/texts/story.txt"), "The story goes on\n");
        const QString outside = dir_.filePath(QStringLiteral("outside.txt"));
        composertest::writeBytes(outside, "From outside\n");
        QDir::setCurrent(before);
        {
            Composer c(before);
            c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
            c.place(QFile::encodeName(before + QStringLiteral("/texts/story.txt")), Inches{1, 1, 4, 1});
            c.place(QFile::encodeName(outside), Inches{1, 3, 4, 1});
            QCOMPARE(c.publication.streams(), (QList<QByteArray>{"texts/story.txt", QFile::encodeName(outside)}));
            platform::FileDialog::queueName(before + QStringLiteral("/story.sim"));
            QVERIFY(c.actions.saveSim());
        }
        QVERIFY(QDir().rename(before, after));
        QDir::setCurrent(after);
        Composer d(after);
        d.actions.openSimFile(after + QStringLiteral("/story.sim"));
        const QString pdf = after + QStringLiteral("/story.pdf");
        platform::FileDialog::queueName(pdf);
        const bool created = d.actions.createPdf({});
        const QString text = composertest::pdfText(pdf);
        QVERIFY2(created, qPrintable(shownTexts().join(u'|')));
        QDir::setCurrent(dir_.path());
        QVERIFY2(text.contains(QStringLiteral("The story goes on")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("From outside")));
    }

    // A sim opened under a name that is not UTF-8 is saved to that very
    // file, with the dialog or without it.
    void saveWritesTheFileOpenedUnderALatin1Name()
    {
        const QByteArray name = QFile::encodeName(dir_.path()) + "/caf\xe9.sim";
        std::FILE *file = std::fopen(name.constData(), "wb");
        QVERIFY(file);
        std::fputs("apage([paper(0,0,8.5,11)],[])\n", file);
        std::fclose(file);
        const QStringList namesBefore = QDir(dir_.path()).entryList(QDir::Files);
        for (const bool dialog : {false, true}) {
            Composer c(dir_.path());
            c.host.dialog = dialog;
            c.actions.openSimFile(name);
            QVERIFY(MessageBox::shown().isEmpty());
            c.addPage(QStringLiteral("4"), QStringLiteral("4"));
            // The dialog hands back the name as shown, which cannot spell
            // the bytes; it means the file that was opened.
            if (dialog)
                platform::FileDialog::queueName(c.actions.simName());
            QVERIFY(c.actions.saveSim());
            std::FILE *saved = std::fopen(name.constData(), "rb");
            QVERIFY(saved);
            char buffer[4096] = {};
            const size_t size = std::fread(buffer, 1, sizeof buffer - 1, saved);
            std::fclose(saved);
            QCOMPARE(QByteArray(buffer, qsizetype(size)).count("apage("), dialog ? 3 : 2);
            QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), namesBefore);
        }
        std::remove(name.constData());
    }

    void tourIsPushedAsItsFile()
    {
        // Opened and handed back untouched, every snippet of the tour goes
        // to the engine exactly as its line in the file: scales, turns and
        // fractions included.
        const QString tour = QStringLiteral(KORVEL_SOURCE_DIR "/examples/tour.sim");
        const QString here = QDir::currentPath();
        QDir::setCurrent(QStringLiteral(KORVEL_SOURCE_DIR "/examples"));
        Composer c(dir_.path());
        c.actions.openSimFile(tour);
        const QList<QByteArray> facts = c.pushed();
        QDir::setCurrent(here);
        QVERIFY(MessageBox::shown().isEmpty());
        const QList<QByteArray> lines = composertest::readBytes(tour).split('\n');
        int snippets = 0;
        for (const QByteArray &fact : facts) {
            if (!fact.startsWith("snippet("))
                continue;
            ++snippets;
            QVERIFY2(lines.contains(fact), fact.constData());
        }
        QCOMPARE(snippets, 14);  // snippet 8 is placed on all three pages
        QVERIFY(facts.contains("apage([paper(0,0,8.5,11)],[9,10,8])"));
    }

    void refusedFactWritesNothing()
    {
        // A fact the engine refuses stops Save and Create PDF before
        // anything is written: the file on disk stays as it was.
        Composer c(dir_.path());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        c.place("kept", Inches{1, 1, 1, 1});
        const QString sim = dir_.filePath(QStringLiteral("refused.sim"));
        const QString pdf = dir_.filePath(QStringLiteral("refused.pdf"));
        composertest::writeBytes(sim, "the sim as it was\n");
        composertest::writeBytes(pdf, "%PDF-1.2 as it was\n");
        c.document.setExtras({"info(\"an extra with a typo\""});
        platform::FileDialog::queueName(sim);
        QVERIFY(!c.actions.saveSim());
        platform::FileDialog::queueName(pdf);
        QVERIFY(!c.actions.createPdf({}));
        QCOMPARE(composertest::readBytes(sim), QByteArray("the sim as it was\n"));
        QCOMPARE(composertest::readBytes(pdf), QByteArray("%PDF-1.2 as it was\n"));
        QVERIFY(c.publication.isModified());
        QCOMPARE(MessageBox::shown().size(), 2);
        QVERIFY(c.host.shownPdfs.isEmpty());
    }

    void anOldPdfIsReplacedOnlyByAWholeOne()
    {
        // Create PDF leaves the old file to the library, which replaces it
        // only once the new one is complete, and keeps its mode.
        const QString pdf = dir_.filePath(QStringLiteral("private.pdf"));
        composertest::writeBytes(pdf, "%PDF-1.2 an older file");
        QVERIFY(QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner));
        Composer c(dir_.path());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        platform::FileDialog::queueName(pdf);
        QVERIFY(c.actions.createPdf({}));
        QCOMPARE(QFileInfo(pdf).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                            QFile::WriteUser);
        QCOMPARE(composertest::pdfReadersComplaint(pdf), QString());

        // On a full file system the new PDF cannot be written: the old one
        // stays whole.
        const QString full = dir_.filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(full));
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                         QStringLiteral("-o"), QStringLiteral("size=64k"),
                                                         QStringLiteral("tmpfs"), full}) != 0)
            QSKIP("no small file system can be mounted here");
        const QString kept = full + QStringLiteral("/kept.pdf");
        composertest::writeBytes(kept, "%PDF-1.2 the PDF of yesterday");
        c.place(QByteArray(200 * 1024, 'x'), Inches{1, 1, 6, 9});
        platform::FileDialog::queueName(kept);
        const bool produced = c.actions.createPdf({});
        const QByteArray after = composertest::readBytes(kept);
        const QStringList left = QDir(full).entryList(QDir::Files | QDir::Hidden);
        QProcess::execute(QStringLiteral("umount"), {full});
        QVERIFY(!produced);
        QCOMPARE(after, QByteArray("%PDF-1.2 the PDF of yesterday"));
        QCOMPARE(left, QStringList{QStringLiteral("kept.pdf")});
        QCOMPARE(MessageBox::shown().size(), 1);
    }

    void simShownInPartIsNotSavedWithoutAsking()
    {
        // Snippet 200000 is too large a number to be shown: Save asks for a
        // name, even with the save dialog switched off, instead of writing
        // the sim without it.
        const QString sim = dir_.filePath(QStringLiteral("huge-number.sim"));
        const QByteArray original = "snippet(200000,0,[0,0,1,1],[1,0,0,1,1,1],\"far away\")\n"
                                    "snippet(1,0,[0,0,1,1],[1,0,0,1,2,2],\"near\")\n"
                                    "apage([paper(0,0,8.5,11)],[1,200000])\n";
        composertest::writeBytes(sim, original);
        Composer c(dir_.path());
        c.host.dialog = false;
        c.actions.openSimFile(sim);
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(c.publication.pageCount(), 1);
        QVERIFY(!c.actions.saveSim());  // the dialog was asked, and cancelled
        QCOMPARE(platform::FileDialog::requests().size(), 1);
        QCOMPARE(composertest::readBytes(sim), original);
    }

    void pageExtrasAreWarnedAboutOnce()
    {
        const QString sim = dir_.filePath(QStringLiteral("cropped.sim"));
        composertest::writeBytes(sim, "apage([paper(0,0,8.5,11),crop(1,1,7.5,10)],[])\napage([ex(\"/Rotate 90\")],[])\n");
        Composer c(dir_.path());
        c.actions.openSimFile(sim);
        QCOMPARE(c.publication.pageCount(), 2);
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(MessageBox::shown()[0].text.contains(QStringLiteral("crop or ex")));
        composertest::resetSeams();
        c.actions.openSimFile(dir_.filePath(QStringLiteral("pub.sim")));
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void linkBoxIsWhereTheUserSaid()
    {
        // A link of the URL tab 1.77 inches from the page's left edge and
        // 7.87 up, 1 by 0.5 inches, in a snippet placed at 1, 1.5: its
        // rectangle in the PDF is 127.44 to 199.44 points across and 566.64
        // to 602.64 up, to the hundredth of an inch typed.
        const Inches snippet{1, 1.5, 4, 2};
        const QString link =
            statement::webLink(statementRect(BorderBox{1.77, 7.87, 1, 0.5}, snippet), defaultBorder, "https://x.org");
        QCOMPARE(link, QStringLiteral("link([0.77,6.37,1.77,6.87],\"/Border [0 0 1]\",go(0,\"https://x.org\"))\n"));
        Composer c(dir_.path());
        c.addPage(QStringLiteral("8.5"), QStringLiteral("11"));
        c.place("Linked text\n" + link.toLatin1(), snippet);
        const QString pdf = dir_.filePath(QStringLiteral("link.pdf"));
        platform::FileDialog::queueName(pdf);
        QVERIFY(c.actions.createPdf({}));
        QCOMPARE(composertest::pdfReadersComplaint(pdf), QString());
        QVERIFY(composertest::readBytes(pdf).contains("/Rect [127.44 566.64 199.44 602.64]"));
    }

    void simsThatDoNotLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("binary") << QByteArray("\x7f\x45\x4c\x46\x02\x01\x00\x00garbage", 16);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unknown fact") << QByteArray("page(1)\n");
        QTest::newRow("missing file") << QByteArray("-");
    }

    void simsThatDoNotLoad()
    {
        QFETCH(QByteArray, content);
        QString sim = dir_.filePath(QStringLiteral("bad.sim"));
        if (content == "-")
            sim = dir_.filePath(QStringLiteral("does-not-exist.sim"));
        else
            composertest::writeBytes(sim, content);
        Composer c(dir_.path());
        c.actions.openSimFile(sim);
        // A clear message from the engine (an empty file loads as nothing),
        // nothing half-built, and Save does not take the bad file's name.
        if (!content.isEmpty())
            QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(c.publication.pageCount(), 0);
        QVERIFY(!c.publication.controlsOn());
        QCOMPARE(c.actions.simName(), content.isEmpty() ? sim : QStringLiteral("default.sim"));
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(BindingTest)
#include "binding_test.moc"

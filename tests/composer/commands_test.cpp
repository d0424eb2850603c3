// SPDX-License-Identifier: Apache-2.0
// Every change as an undoable step, without a screen: done, undone and
// redone, the publication is each time exactly what it was, down to the
// facts the engine would receive; drags and typed values are one step; the
// modified flag is the undo stack's clean state.
#include "commands/document.h"
#include "composertest.h"
#include "model/publication.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace composer;

namespace {

// What the user can see of a publication and what the engine would get.
struct Snapshot {
    QList<QByteArray> facts;
    QList<QByteArray> streams;
    QStringList chooser;
    QStringList captions;
    QList<QByteArray> extras;
    int currentPage = -1;
    bool controlsOn = false;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const Publication &p)
{
    Snapshot s;
    p.push([&](const QByteArray &fact) { s.facts << fact; });
    s.streams = p.streams();
    s.chooser = p.chooser();
    for (int i = 0; i < p.pageCount(); ++i)
        s.captions << p.page(i)->caption(i + 1);
    s.extras = p.extras();
    s.currentPage = p.currentPageIndex();
    s.controlsOn = p.controlsOn();
    return s;
}

QString describe(const Snapshot &s)
{
    QStringList lines{QStringLiteral("page %1 of %2").arg(s.currentPage).arg(s.captions.size())};
    for (const QByteArray &fact : s.facts)
        lines << QString::fromLatin1(fact);
    lines << s.chooser.join(u' ');
    return lines.join(u'\n');
}

// Two pages: snippet 1 on both, snippet 2 on the first, and an extra.
void twoPages(PublicationDocument &d)
{
    Publication &p = d.publication();
    p.setPageFields(QStringLiteral("8.5"), QStringLiteral("11"));
    d.addPage();
    d.dropFile("first", Inches{1, 8, 3, 2});
    d.dropFile("second", Inches{1, 4, 3, 2});
    d.addPage();
    p.setChooserIndex(0);
    d.insertSnippet(Inches{});
    d.setExtras({"info(\"a\",\"b\",\"c\",\"d\",\"e\")"});
    p.setCurrentPage(0);
}

using Step = std::function<void(PublicationDocument &)>;

}  // namespace

Q_DECLARE_METATYPE(Step)

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        picture_ = QFile::encodeName(dir_.filePath(QStringLiteral("pic.jpg")));
        QVERIFY(QImage(144, 72, QImage::Format_RGB32).save(QFile::decodeName(picture_), "JPEG"));
    }

    void everyStepUndoesAndRedoes_data()
    {
        // What is done before the snapshot, the step, and whether undoing it
        // comes back to the saved state: emptying the publication (deleting
        // its pages, reading a sim back) leaves nothing unsaved, so undoing
        // it brings back a publication that has changes again.
        QTest::addColumn<Step>("prepare");
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("backToSaved");
        const Step nothing = [](PublicationDocument &) {};
        auto use = [](PublicationDocument &d, int page, int index) {
            return d.publication().page(page)->uses().at(static_cast<std::size_t>(index)).get();
        };
        QTest::newRow("add a page") << nothing << Step([](PublicationDocument &d) { d.addPage(); }) << true;
        QTest::newRow("delete a page") << nothing << Step([](PublicationDocument &d) { d.deletePage(); }) << true;
        QTest::newRow("delete the last page")
            << Step([](PublicationDocument &d) { d.deletePage(); })
            << Step([](PublicationDocument &d) { d.deletePage(); }) << false;
        QTest::newRow("delete all pages") << nothing << Step([](PublicationDocument &d) { d.deleteAllPages(); })
                                          << false;
        QTest::newRow("resize a page") << nothing << Step([](PublicationDocument &d) {
            d.publication().setPageFields(QStringLiteral("11"), QStringLiteral("17"));
            d.resizePage();
        }) << true;
        QTest::newRow("a new snippet") << nothing << Step([](PublicationDocument &d) {
            Publication &p = d.publication();
            p.setChooserIndex(p.chooser().size() - 1);
            d.insertSnippet(Inches{2, 2, 2, 2});
        }) << true;
        QTest::newRow("a snippet of another page")
            << Step([](PublicationDocument &d) { d.publication().setCurrentPage(1); })
            << Step([](PublicationDocument &d) {
                   d.publication().setChooserIndex(1);
                   d.insertSnippet(Inches{2, 2, 2, 2});
               })
            << true;
        QTest::newRow("a dropped file") << nothing
                                        << Step([](PublicationDocument &d) { d.dropFile("dropped", Inches{3, 3, 2, 2}); })
                                        << true;
        QTest::newRow("a dropped picture")
            << nothing << Step([this](PublicationDocument &d) { d.dropFile(picture_, Inches{3, 3, 2, 2}); }) << true;
        QTest::newRow("close a window") << nothing << Step([use](PublicationDocument &d) { d.closeUse(use(d, 0, 0)); })
                                        << true;
        QTest::newRow("close the last window of a number")
            << nothing << Step([use](PublicationDocument &d) { d.closeUse(use(d, 0, 1)); }) << true;
        QTest::newRow("move") << nothing << Step([](PublicationDocument &d) { d.moveSnippet(1, 2.5, 6.25); }) << true;
        QTest::newRow("resize") << nothing
                                << Step([](PublicationDocument &d) { d.resizeSnippet(2, Inches{1, 4, 5, 1}); }) << true;
        QTest::newRow("turn") << nothing << Step([](PublicationDocument &d) { d.turnSnippet(1, QStringLiteral("45")); })
                              << true;
        QTest::newRow("reuse flag") << nothing
                                    << Step([](PublicationDocument &d) { d.setReloc(2, QStringLiteral("1")); }) << true;
        QTest::newRow("place from the strip")
            << nothing << Step([](PublicationDocument &d) { d.placeSnippet(2, Inches{0, 0, 8.5, 1}); }) << true;
        QTest::newRow("apply a stream") << nothing << Step([](PublicationDocument &d) { d.setStream(2, "new text"); })
                                        << true;
        QTest::newRow("apply a picture") << nothing << Step([this](PublicationDocument &d) { d.setStream(2, picture_); })
                                         << true;
        QTest::newRow("edit the extras") << nothing << Step([](PublicationDocument &d) { d.setExtras({}); }) << true;
        QTest::newRow("move several at once") << nothing << Step([](PublicationDocument &d) {
            d.moveSnippets({{1, 2, 2}, {2, 3.5, 0.25}}, QStringLiteral("Align"));
        }) << true;
        QTest::newRow("nudge several") << nothing << Step([](PublicationDocument &d) {
            d.nudgeSnippets({1, 2}, -0.1, 0.01);
        }) << true;
        QTest::newRow("delete several windows") << nothing << Step([use](PublicationDocument &d) {
            d.closeUses({use(d, 0, 0), use(d, 0, 1)}, QStringLiteral("Delete"));
        }) << true;
        QTest::newRow("paste copies on their page") << nothing << Step([](PublicationDocument &d) {
            Publication &p = d.publication();
            d.pasteCopies(p.page(0), {{p.stream(2), p.shape(2)}, {p.stream(1), p.shape(1)}}, 0.25, -0.25,
                          QStringLiteral("Paste"));
        }) << true;
        QTest::newRow("paste a copy of a picture on another page") << Step([this](PublicationDocument &d) {
            d.setStream(2, picture_);
        }) << Step([](PublicationDocument &d) {
            Publication &p = d.publication();
            d.pasteCopies(p.page(1), {{p.stream(2), p.shape(2)}}, 0, 0, QStringLiteral("Paste"));
        }) << true;
        QTest::newRow("paste as shared") << nothing << Step([](PublicationDocument &d) {
            d.pasteShared(d.publication().page(1), {2, 1});
        }) << true;
        QTest::newRow("bring forward") << nothing << Step([use](PublicationDocument &d) {
            d.reorderUse(use(d, 0, 0), 1, QStringLiteral("Bring snippet 1 forward"));
        }) << true;
        QTest::newRow("read a sim back") << nothing << Step([](PublicationDocument &d) {
            Publication &p = d.publication();
            d.readBack(QStringLiteral("other.sim"), [&p] {
                p.beginReadBack();
                p.readBackPage(0, 0, 5, 5);
                p.readBackSnippet(3, 0, SnippetFact{{0, 0, 1, 1}, {0.5, 0, 0, 0.5, 1, 1}}, "read");
                p.beginReadBackExtras();
                p.readBackExtra("catalog(\"x\")");
                p.endReadBack();
            });
        }) << false;
    }

    void everyStepUndoesAndRedoes()
    {
        QFETCH(Step, prepare);
        QFETCH(Step, step);
        QFETCH(bool, backToSaved);
        Publication p;
        PublicationDocument d(p);
        twoPages(d);
        prepare(d);
        d.markSaved();
        const Snapshot before = snapshot(p);
        const int steps = d.undoStack().count();
        step(d);
        const Snapshot done = snapshot(p);
        QVERIFY2(done != before, "the step changed nothing");
        QCOMPARE(d.undoStack().count(), steps + 1);
        d.undoStack().undo();
        QVERIFY2(snapshot(p) == before, qPrintable(describe(snapshot(p)) + "\n---\n" + describe(before)));
        QCOMPARE(p.isModified(), !backToSaved);
        d.undoStack().redo();
        QVERIFY2(snapshot(p) == done, qPrintable(describe(snapshot(p)) + "\n---\n" + describe(done)));
        // And once more, as the user goes back and forth.
        d.undoStack().undo();
        QVERIFY(snapshot(p) == before);
        d.undoStack().redo();
        QVERIFY(snapshot(p) == done);
    }

    void theWholeSessionUndoes()
    {
        // Every step of building the two pages, undone to the empty start
        // and redone to the end.
        Publication p;
        PublicationDocument d(p);
        const Snapshot empty = snapshot(p);
        twoPages(d);
        d.moveSnippet(1, 4, 4);
        d.closeUse(p.page(1)->uses().front().get());
        // Which page is shown is not a change: redoing adds the pages again
        // and shows the last one added.
        p.setCurrentPage(1);
        const Snapshot end = snapshot(p);
        while (d.undoStack().canUndo())
            d.undoStack().undo();
        QVERIFY2(snapshot(p) == empty, qPrintable(describe(snapshot(p))));
        QVERIFY(!p.isModified());
        while (d.undoStack().canRedo())
            d.undoStack().redo();
        QVERIFY2(snapshot(p) == end, qPrintable(describe(snapshot(p)) + "\n---\n" + describe(end)));
    }

    void aDragIsOneStep()
    {
        Publication p;
        PublicationDocument d(p);
        twoPages(d);
        const int steps = d.undoStack().count();
        const Inches start = p.inchesOf(1);
        const int drag = d.newGesture();
        for (int i = 1; i <= 50; ++i)
            d.moveSnippet(1, start.x + i * 0.01, start.y - i * 0.01, drag);
        QCOMPARE(d.undoStack().count(), steps + 1);
        QCOMPARE(d.undoStack().undoText(), QStringLiteral("Move snippet 1"));
        // A second drag of the same window is a step of its own.
        const int again = d.newGesture();
        d.moveSnippet(1, 1, 1, again);
        d.moveSnippet(1, 1.5, 1, again);
        QCOMPARE(d.undoStack().count(), steps + 2);
        d.undoStack().undo();
        d.undoStack().undo();
        QCOMPARE(p.inchesOf(1), start);
        // A drag that ends where it began leaves no step.
        const int there = d.newGesture();
        d.moveSnippet(1, 7, 7, there);
        d.moveSnippet(1, start.x, start.y, there);
        QCOMPARE(d.undoStack().count(), steps);
        // Typing into Rot, a keystroke at a time, is one step.
        const QString angle = p.shape(2).angle;
        const int typing = d.newGesture();
        for (const char *text : {"-", "-3", "-30"})
            d.turnSnippet(2, QString::fromLatin1(text), typing);
        QCOMPARE(d.undoStack().count(), steps + 1);
        QCOMPARE(p.shape(2).angle, QStringLiteral("-30"));
        d.undoStack().undo();
        QCOMPARE(p.shape(2).angle, angle);
    }

    void nudgesMergeUntilSomethingElseHappens()
    {
        Publication p;
        PublicationDocument d(p);
        twoPages(d);
        const int steps = d.undoStack().count();
        const Inches start = p.inchesOf(1);
        // Sixteen nudges, a save between them: two steps, and two undos take
        // back the nudges and nothing before them.
        for (int i = 0; i < 8; ++i)
            d.nudgeSnippets({1}, 0.01, 0);
        QCOMPARE(d.undoStack().count(), steps + 1);
        d.markSaved();
        for (int i = 0; i < 8; ++i)
            d.nudgeSnippets({1}, 0, -0.1);
        QCOMPARE(d.undoStack().count(), steps + 2);
        QCOMPARE(p.inchesOf(1).x, start.x + 0.08);
        QCOMPARE(p.inchesOf(1).y, start.y - 0.8);
        d.undoStack().undo();
        QVERIFY(!p.isModified());
        d.undoStack().undo();
        QCOMPARE(p.inchesOf(1), start);
        QCOMPARE(d.undoStack().count(), steps + 2);
        QCOMPARE(d.undoStack().index(), steps);
        // An undo, a step of another kind, or the windows saying the run is
        // over: each ends the run.
        const std::initializer_list<std::function<void()>> betweens{
            [&] { d.endNudges(); }, [&] { d.turnSnippet(2, QStringLiteral("5")); },
            [&] {
                d.nudgeSnippets({2}, 0.01, 0);
                d.undoStack().undo();
            }};
        for (const auto &between : betweens) {
            d.endNudges();
            d.nudgeSnippets({1}, 0.01, 0);
            between();
            const int after = d.undoStack().index();
            d.nudgeSnippets({1}, 0.01, 0);
            QCOMPARE(d.undoStack().index(), after + 1);
        }
        // Nudges of other snippets are a step of their own.
        d.nudgeSnippets({1}, 0.01, 0);
        const int one = d.undoStack().index();
        d.nudgeSnippets({1, 2}, 0.01, 0);
        QCOMPARE(d.undoStack().index(), one + 1);
        QCOMPARE(d.undoStack().undoText(), QStringLiteral("Move 2 snippets"));
    }

    void aCutSnippetPastedAsSharedKeepsItsShape()
    {
        // Cut from every page and pasted as shared: undoing both brings the
        // snippet back with its place and size.
        Publication p;
        PublicationDocument d(p);
        twoPages(d);
        const Snapshot before = snapshot(p);
        d.closeUses({p.page(0)->uses().at(1).get()}, QStringLiteral("Cut"));
        QVERIFY(p.usesOf(2).empty());
        QCOMPARE(d.pasteShared(p.page(1), {2}).size(), std::size_t(1));
        QCOMPARE(p.inchesOf(2), (Inches{1, 4, 3, 2}));
        // A page shows a number once: pasting it again does nothing.
        QVERIFY(d.pasteShared(p.page(1), {2}).empty());
        d.undoStack().undo();
        d.undoStack().undo();
        QVERIFY2(snapshot(p) == before, qPrintable(describe(snapshot(p)) + "\n---\n" + describe(before)));
    }

    void theModifiedFlagIsTheCleanState()
    {
        Publication p;
        PublicationDocument d(p);
        QVERIFY(!p.isModified());
        twoPages(d);
        QVERIFY(p.isModified());
        d.markSaved();
        QVERIFY(!p.isModified());
        // Each kind of change marks it, even those that used to slip past.
        for (const auto &change : std::initializer_list<std::function<void()>>{
                 [&] { d.setExtras({}); }, [&] { d.turnSnippet(1, QStringLiteral("5")); },
                 [&] { d.setReloc(1, QStringLiteral("1")); }, [&] { d.closeUse(p.page(0)->uses().front().get()); }}) {
            change();
            QVERIFY(p.isModified());
            d.undoStack().undo();
            QVERIFY(!p.isModified());
        }
        // A move after a save is a new step, not part of the last one.
        d.moveSnippet(1, 2, 2, 7);
        d.markSaved();
        d.moveSnippet(1, 3, 3, 7);
        QVERIFY(p.isModified());
        d.undoStack().undo();
        QVERIFY(!p.isModified());
        QCOMPARE(p.inchesOf(1).x, 2.0);
    }

    void newWindowsCascade()
    {
        // A new snippet does not land exactly on the window it starts from.
        Publication p;
        PublicationDocument d(p);
        p.setPageFields(QStringLiteral("8.5"), QStringLiteral("11"));
        d.addPage();
        const Inches start{1, 7, 3, 3};
        for (int i = 0; i < 3; ++i) {
            p.setChooserIndex(p.chooser().size() - 1);
            d.insertSnippet(start);
        }
        QCOMPARE(p.inchesOf(1), start);
        QCOMPARE(p.inchesOf(2), (Inches{1.25, 6.75, 3, 3}));
        QCOMPARE(p.inchesOf(3), (Inches{1.5, 6.5, 3, 3}));
    }

    void theStackIsBounded()
    {
        // A large publication emptied again and again: the stack keeps a
        // few of them, not one more each time, and the newest still comes
        // back.
        Publication p;
        PublicationDocument d(p);
        const qint64 limit = qint64(3) << 20;
        d.setKeptBytesLimit(limit);
        const QByteArray big(1 << 20, 'x');
        for (int round = 0; round < 12; ++round) {
            p.setPageFields(QStringLiteral("8.5"), QStringLiteral("11"));
            d.addPage();
            d.dropFile(big + QByteArray::number(round), Inches{1, 1, 2, 2});
            d.deleteAllPages();
            QVERIFY2(d.keptBytes() <= limit + big.size() * 2, qPrintable(QString::number(d.keptBytes())));
        }
        QVERIFY(d.keptBytes() >= big.size());
        while (d.undoStack().canUndo())
            d.undoStack().undo();
        QCOMPARE(p.streams(), QList<QByteArray>{big + "11"});

        // Steps beyond the limit go from the oldest end.
        Publication q;
        PublicationDocument e(q);
        q.setPageFields(QStringLiteral("8.5"), QStringLiteral("11"));
        const int steps = PublicationDocument::undoLimit + 20;
        for (int i = 0; i < steps; ++i)
            e.addPage();
        while (e.undoStack().canUndo())
            e.undoStack().undo();
        QCOMPARE(q.pageCount(), 20);
    }

private:
    QTemporaryDir dir_;
    QByteArray picture_;
};

QTEST_GUILESS_MAIN(CommandsTest)
#include "commands_test.moc"

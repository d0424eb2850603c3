// SPDX-License-Identifier: Apache-2.0
// How fast the page preview follows a change, and whether a drag waits for
// it, measured on the real engine library and Qt PDF (offscreen):
//   latency  from a request to the finished image: pages 1 and 2 of
//            examples/tour.sim, and a letter page with 50 text snippets
//            (each its own text file) and 5 JPEG pictures, at 612 by 792
//            pixels (one pixel a point, about the page panel of a 1280 by
//            800 window) and at twice that (a zoom of 200 %);
//   drag     mouse moves at 60 a second over that page, each asking for a
//            preview: how long the GUI thread is held per move (the
//            request, and the snapshot of the publication when a render
//            starts; the facts, the engine and the drawing run on the
//            preview's thread), how late the moves come, and how many
//            renders were made.
// Every request renders the page as it stands: what is rendered costs the
// same whatever the change was, so the page is not changed in between.
// Then the same in the real workspace (offscreen, 1280 by 800, the page
// fitted), as a user meets it:
//   workspace, change to repainted preview
//            a snippet moved by the document, as a nudge moves it, until the
//            page panel has painted the new page;
//   workspace drag
//            a picture's frame dragged from inside its box over the rendered page
//            of 50 texts and 5 pictures, a mouse move every 16 ms: how many
//            moves and screen updates (frames) a second the window gets, how
//            long the GUI thread takes per move, how far apart the moves are
//            handled, and how many times the page was rendered meanwhile.
// Usage: preview_bench [ROUNDS] [MOVES] [SIM] (defaults 20 and 300); run it
// in examples/ (bench/composer/preview.sh does), where tour.sim's files
// are. With SIM, the latency of its first page too: of a long publication,
// say, whose other pages the preview must not cost.
// Prints one line per measurement: median, minimum and maximum in ms.
#include "benchclock.h"
#include "benchworkspace.h"
#include "commands/document.h"
#include "engine/actions.h"
#include "engine/binding.h"
#include "model/publication.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "preview/pagepreview.h"
#include "workspace/pagearea.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/snippetframe.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

using namespace composer;
using benchclock::Figures;
using benchclock::msSince;
using benchclock::threadCpuMs;

namespace {

// A letter page with 50 text snippets, each its own file of five lines,
// and 5 pictures of 640 by 480 pixels at a quarter size.
QString busyPageSim(const QTemporaryDir &dir)
{
    QByteArray sim;
    QList<int> numbers;
    for (int i = 0; i < 5; ++i) {
        QImage photo(640, 480, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient sky(0, 0, 0, 480);
        sky.setColorAt(0, QColor::fromHsv(40 * i, 160, 240));
        sky.setColorAt(1, QColor::fromHsv(40 * i + 100, 200, 90));
        painter.fillRect(photo.rect(), sky);
        for (int k = 0; k < 400; ++k)
            painter.fillRect(QRect(QRandomGenerator::global()->bounded(640), QRandomGenerator::global()->bounded(480),
                                   12, 12),
                             QColor::fromRgb(QRandomGenerator::global()->generate()));
        painter.end();
        const QString name = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        photo.save(name, "JPEG", 85);
        const int n = static_cast<int>(numbers.size()) + 1;
        sim += "snippet(" + QByteArray::number(n) + ",0,[0,0,640,480],[0.25,0,0,0.25," +
               QByteArray::number(0.5 + 1.5 * i) + ",8.8],\"" + QFile::encodeName(name) + "\")\n";
        numbers << n;
    }
    for (int i = 0; i < 50; ++i) {
        const QString name = dir.filePath(QStringLiteral("text%1.txt").arg(i));
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.write("pdf(\" /F" + QByteArray::number(1 + i % 14) + " 8 Tf \")\n");
        for (int line = 1; line <= 5; ++line)
            file.write("Snippet " + QByteArray::number(i + 1) + ", line " + QByteArray::number(line) +
                       ": the quick brown fox\n");
        file.close();
        const int n = static_cast<int>(numbers.size()) + 1;
        sim += "snippet(" + QByteArray::number(n) + ",0,[0,0,1.5,0.8],[1,0,0,1," +
               QByteArray::number(0.5 + 1.5 * (i % 5)) + "," + QByteArray::number(0.4 + 0.82 * (i / 5)) + "],\"" +
               QFile::encodeName(name) + "\")\n";
        numbers << n;
    }
    QByteArray list;
    for (int n : numbers)
        list += (list.isEmpty() ? "" : ",") + QByteArray::number(n);
    sim += "apage([paper(0,0,8.5,11)],[" + list + "])\n";
    const QString path = dir.filePath(QStringLiteral("busy.sim"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(sim);
    return path;
}

bool open(EngineBinding &binding, const QString &sim)
{
    if (!binding.loadSim(QFile::encodeName(sim)).isEmpty())
        return false;
    binding.readBack();
    return true;
}

// Requests, one after the other, each waited for.
void latency(Publication &publication, EngineBinding &binding, int page, QSize pixels, int rounds, const char *what)
{
    PagePreview preview(binding);
    QEventLoop loop;
    QObject::connect(&preview, &PagePreview::rendered, &loop, &QEventLoop::quit);
    Figures total, facts;
    for (int round = 0; round <= rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        preview.request(publication, page, pixels);
        loop.exec();
        if (round == 0)  // the first one loads Qt PDF
            continue;
        total.add(msSince(timer));
        timer.restart();
        PagePreview::pageFacts(publication, page);
        facts.add(msSince(timer));
    }
    char line[256];
    std::snprintf(line, sizeof line, "%s, change to image", what);
    total.print(line);
    std::snprintf(line, sizeof line, "%s, of which facts (preview's thread)", what);
    facts.print(line);
}

// A mouse move every 16 ms, as a drag gives them: how long each move
// takes and how far apart the moves come. Returns the seconds they took.
double driveMouse(int moves, const std::function<void(int move)> &move, Figures &perMove, Figures &interval)
{
    QTimer mouse;
    mouse.setInterval(16);
    mouse.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceLast, whole;
    QEventLoop loop;
    int made = 0;
    QObject::connect(&mouse, &QTimer::timeout, [&] {
        if (made > 0)
            interval.add(msSince(sinceLast));
        sinceLast.restart();
        QElapsedTimer timer;
        timer.start();
        move(made);
        perMove.add(msSince(timer));
        if (++made == moves) {
            mouse.stop();
            loop.quit();
        }
    });
    whole.start();
    sinceLast.start();
    mouse.start();
    loop.exec();
    return msSince(whole) / 1000;
}

void drag(Publication &publication, EngineBinding &binding, int moves)
{
    PagePreview preview(binding);
    int renders = 0;
    QObject::connect(&preview, &PagePreview::rendered, [&renders] { ++renders; });
    Figures request, interval;
    const double seconds =
        driveMouse(moves, [&](int) { preview.request(publication, 0, QSize(612, 792)); }, request, interval);
    QEventLoop loop;
    // The last render still comes.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (preview.isIdle())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    std::printf("drag: %d moves in %.2f s (%.1f a second), %d renders\n", moves, seconds, moves / seconds, renders);
    request.print("drag, GUI thread held per move (request)");
    interval.print("drag, time between moves (16 asked)");
    std::printf("%-58s %7.2f ms\n", "drag, time between moves, 95th percentile", interval.at(0.95));
}

// Watches a widget's events of one type: its paints, or a window's
// updates of the screen (one a frame).
class EventWatch : public QObject {
public:
    EventWatch(QWidget *widget, QEvent::Type type) : type_(type) { widget->installEventFilter(this); }
    std::function<void()> onEvent;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_ && onEvent)
            onEvent();
        return false;
    }

private:
    QEvent::Type type_;
};

// Until the page shown has its preview and nothing is on its way.
void settlePreview(Workspace &workspace)
{
    if (!benchworkspace::settled(workspace, 20000))
        std::fprintf(stderr, "the page was not rendered\n");
}

bool openInWorkspace(Workspace &workspace, const QString &sim)
{
    workspace.actions().openSimFile(sim);
    settlePreview(workspace);
    return workspace.publication().pageCount() > 0 && platform::MessageBox::shown().isEmpty();
}

// From a change (a snippet moved a little, back and forth) to the panel's
// paint of the page rendered after it.
void workspaceLatency(Workspace &workspace, int rounds, const char *what)
{
    PageTab *tab = benchworkspace::shownTab(workspace);
    composer::Publication &publication = workspace.publication();
    const int number = publication.currentPage()->uses().front()->number();
    QEventLoop loop;
    bool rendered = false;
    QObject::connect(&workspace.preview(), &composer::PagePreview::rendered, &loop, [&rendered] { rendered = true; });
    EventWatch paints(tab->panel(), QEvent::Paint);
    paints.onEvent = [&] {
        if (rendered)
            loop.quit();
    };
    Figures total;
    for (int round = 0; round <= rounds; ++round) {
        const composer::Inches at = publication.inchesOf(number);
        rendered = false;
        QElapsedTimer timer;
        timer.start();
        workspace.document().moveSnippet(number, at.x + (round % 2 ? -0.01 : 0.01), at.y);
        loop.exec();
        if (round > 0)
            total.add(msSince(timer));
    }
    char line[256];
    std::snprintf(line, sizeof line, "workspace, %s, change to repainted preview", what);
    total.print(line);
}

void workspaceDrag(Workspace &workspace, int moves)
{
    composer::Publication &publication = workspace.publication();
    SnippetFrame *frame = nullptr;
    for (const auto &use : publication.currentPage()->uses())
        if (publication.pictureOf(use->number()))
            frame = workspace.pageArea().frameOf(use.get());
    if (!frame) {
        std::fprintf(stderr, "no picture to drag\n");
        return;
    }
    // A frame is dragged on the board it lies on, from inside its box.
    QWidget *board = frame->parentWidget();
    int renders = 0;
    QObject::connect(&workspace.preview(), &composer::PagePreview::rendered, frame, [&renders] { ++renders; });
    // The frames the window's screen gets while the window moves.
    int frames = 0;
    EventWatch updates(&workspace, QEvent::UpdateRequest);
    updates.onEvent = [&frames] { ++frames; };
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        const QPoint local = board->mapFromGlobal(global);
        QMouseEvent event(type, local, board->mapTo(board->window(), local), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(board, &event);
    };
    const QPoint start = board->mapToGlobal(frame->box().center());
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    Figures handled, interval;
    const double seconds = driveMouse(
        moves,
        [&](int made) {
            // Across the page and back: a pixel a move, right and down.
            const int step = made % 400 < 200 ? made % 200 : 200 - made % 200;
            send(QEvent::MouseMove, start + QPoint(step, step / 2), Qt::LeftButton);
        },
        handled, interval);
    send(QEvent::MouseButtonRelease, start, Qt::NoButton);
    settlePreview(workspace);
    std::printf("workspace drag: %d moves in %.2f s (%.1f a second), %d frames (%.1f a second), %d renders\n", moves,
                seconds, moves / seconds, frames, frames / seconds, renders);
    handled.print("workspace drag, GUI thread per move");
    interval.print("workspace drag, time between moves (16 asked)");
    std::printf("%-58s %7.2f ms\n", "workspace drag, time between moves, 95th percentile", interval.at(0.95));
}

void workspace(const QTemporaryDir &dir, const QString &busySim, int rounds, int moves)
{
    platform::Settings::useFile(dir.filePath(QStringLiteral("settings.ini")));
    platform::MessageBox::setTestMode(true);
    platform::FileDialog::setTestMode(true);
    {
        Workspace workspace;
        workspace.resize(1280, 800);
        workspace.show();
        if (!openInWorkspace(workspace, QStringLiteral("tour.sim"))) {
            std::fprintf(stderr, "tour.sim did not open in the workspace\n");
            return;
        }
        workspaceLatency(workspace, rounds, "tour.sim page 1");
        workspace.document().markSaved();
    }
    Workspace workspace;
    workspace.resize(1280, 800);
    workspace.show();
    if (!openInWorkspace(workspace, busySim)) {
        std::fprintf(stderr, "the page of 50 texts and 5 pictures did not open in the workspace\n");
        return;
    }
    workspaceLatency(workspace, rounds, "50 texts + 5 pictures");
    workspaceDrag(workspace, moves);
    workspace.document().markSaved();
}

}  // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int moves = argc > 2 ? std::max(2, std::atoi(argv[2])) : 300;
    QTemporaryDir dir;
    Publication tour;
    EngineBinding binding(tour);
    binding.start();
    if (!open(binding, QStringLiteral("tour.sim"))) {
        std::fprintf(stderr, "tour.sim did not open: run this in examples/\n");
        return 1;
    }
    latency(tour, binding, 0, QSize(612, 792), rounds, "tour.sim page 1");
    latency(tour, binding, 1, QSize(612, 792), rounds, "tour.sim page 2");
    const QString busySim = busyPageSim(dir);
    Publication busy;
    EngineBinding busyBinding(busy);
    busyBinding.start();
    if (!open(busyBinding, busySim)) {
        std::fprintf(stderr, "the page of 50 texts and 5 pictures did not open\n");
        return 1;
    }
    latency(busy, busyBinding, 0, QSize(612, 792), rounds, "50 texts + 5 pictures");
    latency(busy, busyBinding, 0, QSize(1224, 1584), rounds, "50 texts + 5 pictures at 200 %");
    drag(busy, busyBinding, moves);
    if (argc > 3) {
        Publication other;
        EngineBinding otherBinding(other);
        otherBinding.start();
        if (!open(otherBinding, QString::fromLocal8Bit(argv[3]))) {
            std::fprintf(stderr, "%s did not open\n", argv[3]);
            return 1;
        }
        const QByteArray what = QByteArray(argv[3]) + " page 1 (of " + QByteArray::number(other.pageCount()) + ")";
        latency(other, otherBinding, 0, QSize(612, 792), rounds, what.constData());
    }
    workspace(dir, busySim, rounds, moves);
    return 0;
}

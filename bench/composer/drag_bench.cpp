// SPDX-License-Identifier: Apache-2.0
// What a drag with snapping costs the GUI thread, measured on the real
// workspace under the offscreen platform: a letter page of N text frames
// (default 200, in a grid, each with its edges and centre lines to snap
// to) and a few guides; one frame dragged across the page by 600 mouse
// moves, snapping on. For each move: the move's handling (picking, the
// snap, the undo step, the frames placed again) and the repaint that
// follows it, on the GUI thread; the page beneath is made every 150 ms
// while the drag lasts, which is counted in the move it falls on.
// Usage: drag_bench [FRAMES]. Prints the median, the 95th percentile and
// the worst of the moves, in milliseconds, by the wall clock and by the
// GUI thread's own CPU time.
#include "benchclock.h"
#include "commands/document.h"
#include "engine/actions.h"
#include "model/publication.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "workspace/guides.h"
#include "workspace/pagearea.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/pasteboard.h"
#include "workspace/snippetframe.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

using benchclock::threadCpuMs;

namespace {

QByteArray gridSim(int frames)
{
    QByteArray sim;
    QByteArray list;
    const int across = 10;
    for (int i = 0; i < frames; ++i) {
        const double x = 0.3 + (i % across) * 0.79;
        const double y = 0.4 + (i / across) * (10.2 / ((frames + across - 1) / across));
        sim += "snippet(" + QByteArray::number(i + 1) + ",0,[0,0,0.7,0.3],[1,0,0,1," + QByteArray::number(x) + "," +
               QByteArray::number(y) + "],\"Frame " + QByteArray::number(i + 1) + "\")\n";
        list += (i ? "," : "") + QByteArray::number(i + 1);
    }
    return sim + "apage([paper(0,0,8.5,11)],[" + list + "])\n";
}

}  // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    platform::Settings::useFile(dir.filePath(QStringLiteral("settings.ini")));
    platform::MessageBox::setTestMode(true);
    platform::FileDialog::setTestMode(true);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const QString path = dir.filePath(QStringLiteral("grid.sim"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(gridSim(frames)) < 0)
        return 1;
    file.close();

    Workspace workspace;
    workspace.resize(1280, 800);
    workspace.show();
    QApplication::processEvents();
    workspace.actions().openSimFile(path);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    for (double at : {2.0, 4.25, 6.5})
        workspace.pageArea().guides().add({composer::SnapLine::Axis::Vertical, at});
    workspace.pageArea().guides().add({composer::SnapLine::Axis::Horizontal, 5.5});
    composer::Publication &publication = workspace.publication();
    composer::SnippetUse *use = publication.useOn(publication.page(0), 1);
    SnippetFrame *frame = workspace.pageArea().frameOf(use);
    if (!frame) {
        std::printf("no frame\n");
        return 1;
    }
    QWidget *board = frame->parentWidget();
    const QPoint from = frame->box().center();
    QMouseEvent press(QEvent::MouseButtonPress, from, board->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(board, &press);
    std::vector<double> moves;
    std::vector<double> handled;
    // The GUI thread's own CPU time per move beside the wall clock: on a
    // shared machine a move may wait for a core without costing more.
    std::vector<double> cpu;
    QElapsedTimer timer;
    QElapsedTimer wall;
    wall.start();
    const int count = 600;
    for (int i = 1; i <= count; ++i) {
        // Across and up the page and back, a pixel or two a move.
        const QPoint at = from + QPoint(i % 300 < 150 ? i % 150 * 2 : 300 - i % 150 * 2, -(i % 200));
        timer.start();
        const double cpuBefore = threadCpuMs();
        QMouseEvent move(QEvent::MouseMove, at, board->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(board, &move);
        handled.push_back(timer.nsecsElapsed() / 1e6);
        QApplication::processEvents();  // the repaint, and the page when it is due
        moves.push_back(timer.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - cpuBefore);
    }
    const double seconds = wall.nsecsElapsed() / 1e9;
    QMouseEvent release(QEvent::MouseButtonRelease, from, board->mapToGlobal(from), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(board, &release);
    std::sort(moves.begin(), moves.end());
    std::sort(handled.begin(), handled.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("frames on the page: %d, moves: %d in %.2f s, undo steps: %d\n", frames, count, seconds,
                workspace.document().undoStack().count());
    std::printf("GUI thread per move: median %.2f ms, 95th percentile %.2f ms, worst %.2f ms\n",
                moves[moves.size() / 2], moves[moves.size() * 95 / 100], moves.back());
    std::printf("GUI thread's CPU time per move: median %.2f ms, 95th percentile %.2f ms, worst %.2f ms\n",
                cpu[cpu.size() / 2], cpu[cpu.size() * 95 / 100], cpu.back());
    std::printf("of which the move itself (pick, snap, undo step, frames placed): median %.2f ms, 95th percentile "
                "%.2f ms, worst %.2f ms\n",
                handled[handled.size() / 2], handled[handled.size() * 95 / 100], handled.back());
    if (!platform::MessageBox::shown().isEmpty())
        std::printf("messages: %s\n", qPrintable(platform::MessageBox::shown().constFirst().text));
    return 0;
}

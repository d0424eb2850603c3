// SPDX-License-Identifier: Apache-2.0
// Whether a heavy page holds the window up, measured on the real workspace
// under the offscreen platform (1280 by 800, the page fitted) and the real
// library. Four pages:
//   10,000 snippets   one letter page of 10,000 short text snippets
//   1,000 snippets    one letter page of 1,000
//   10 MB inline      one snippet whose stream holds 10 MB of text, wrapped
//   20,000 pages      one snippet of a text file that flows onto 20,000 pages
// Each is opened, its preview awaited, and then one snippet is nudged
// ROUNDS times (a hundredth of an inch, back and forth), as the arrow keys
// nudge it. For each nudge:
//   answer    from the nudge until the GUI thread can take the next event
//             (a timer asking every millisecond comes): the undo step, the
//             frame placed again, whatever the change set off at once;
//   longest   the longest the GUI thread was held from the nudge until the
//             new page was painted (the preview asked for, the page shown,
//             the repaints): what a key press or a mouse move meanwhile
//             would wait at most.
// Beside each, the GUI thread's own CPU time in it: on a shared machine a
// stretch may wait for a core without costing more.
//   page      from the nudge to the new page painted on the panel.
// Usage: heavy_bench [ROUNDS] (default 10). Prints one line per page and
// figure: median and worst in milliseconds.
#include "benchclock.h"
#include "benchworkspace.h"
#include "commands/document.h"
#include "engine/actions.h"
#include "model/publication.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "preview/pagepreview.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

using namespace composer;
using benchclock::Figures;
using benchclock::msSince;
using benchclock::threadCpuMs;

namespace {

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray textSnippet(int number, double x, double y, double width, double height, const QByteArray &stream)
{
    return "snippet(" + QByteArray::number(number) + ",0,[0,0," + QByteArray::number(width) + "," +
           QByteArray::number(height) + "],[1,0,0,1," + QByteArray::number(x) + "," + QByteArray::number(y) +
           "],\"" + stream + "\")\n";
}

QByteArray letterPage(int snippets)
{
    QByteArray list;
    for (int n = 1; n <= snippets; ++n)
        list += (n > 1 ? "," : "") + QByteArray::number(n);
    return "apage([paper(0,0,8.5,11)],[" + list + "])\n";
}

// Short texts in a grid over the page, a hundred across.
QByteArray manySnippets(int count)
{
    QByteArray sim;
    const int across = 100;
    const int rows = (count + across - 1) / across;
    for (int i = 0; i < count; ++i)
        sim += textSnippet(i + 1, 0.25 + (i % across) * 0.08, 0.5 + (i / across) * (10.0 / rows), 0.07,
                           10.0 / rows * 0.8, "S" + QByteArray::number(i + 1));
    return sim + letterPage(count);
}

// Paragraphs of words, as much as asked for, lines separated as a sim
// writes them inline (\n) or as a file holds them.
QByteArray paragraphs(qsizetype bytes, const QByteArray &lineEnd)
{
    static const QByteArray words[] = {"layout ", "frame ", "page ", "text ", "flows ", "onto ", "the ", "next "};
    QByteArray text;
    text.reserve(bytes + 100);
    int word = 0;
    while (text.size() < bytes) {
        for (int i = 0; i < 60; ++i)
            text += words[(word++ * 7) % 8];
        text += lineEnd;
    }
    return text;
}

QByteArray inlineText(qsizetype bytes)
{
    return textSnippet(1, 1, 1, 6.5, 9, "wrap(left)\\n" + paragraphs(bytes, "\\n")) + letterPage(1);
}

// A text file flowing from one box onto new pages until it ends.
QByteArray flowingText(const QTemporaryDir &dir, int pages)
{
    // A 6.5 by 9 inch box at the default 12 points holds about 54 lines of
    // 8 words; a paragraph of 60 words takes 8 of them.
    const QString name = dir.filePath(QStringLiteral("long.txt"));
    writeFile(name, "wrap(left,flow)\n" + paragraphs(qsizetype(pages) * 7 * 450, "\n"));
    return textSnippet(1, 1, 1, 6.5, 9, QFile::encodeName(name)) + letterPage(1);
}

// How long the GUI thread is held: a timer asks for it every millisecond,
// and the gaps between its ticks are the stretches in which it could not
// come (events, timers, paints, whatever ran). The first tick after a
// nudge is the window's answer to it.
class Heartbeat : public QObject {
public:
    Heartbeat()
    {
        beat_.setTimerType(Qt::PreciseTimer);
        beat_.setInterval(1);
        connect(&beat_, &QTimer::timeout, this, [this] {
            const double gap = msSince(since_);
            const double cpu = threadCpuMs() - cpuSince_;
            if (!answered_) {
                answered_ = true;
                answer_ = gap;
                answerCpu_ = cpu;
            }
            if (gap > longest_) {
                longest_ = gap;
                longestCpu_ = cpu;
            }
            since_.start();
            cpuSince_ = threadCpuMs();
        });
        beat_.start();
    }
    // A nudge is about to be made: the GUI thread is held from here.
    void begin()
    {
        since_.start();
        cpuSince_ = threadCpuMs();
        answered_ = false;
        longest_ = 0;
        longestCpu_ = 0;
    }
    double answer() const { return answer_; }
    double answerCpu() const { return answerCpu_; }
    double longest() const { return longest_; }
    double longestCpu() const { return longestCpu_; }

private:
    QTimer beat_;
    QElapsedTimer since_;
    double cpuSince_ = 0;
    bool answered_ = false;
    double answer_ = 0;
    double answerCpu_ = 0;
    double longest_ = 0;
    double longestCpu_ = 0;
};

void measure(const char *what, const QString &sim, int rounds)
{
    Workspace workspace;
    workspace.resize(1280, 800);
    workspace.show();
    QElapsedTimer opening;
    opening.start();
    workspace.actions().openSimFile(sim);
    if (workspace.publication().pageCount() == 0 || !benchworkspace::settled(workspace, 120000)) {
        std::fprintf(stderr, "%s: the page was not opened and shown\n", what);
        return;
    }
    std::printf("%-16s opened and shown in %.0f ms\n", what, msSince(opening));
    Publication &publication = workspace.publication();
    const int number = publication.currentPage()->uses().front()->number();
    PageTab *tab = benchworkspace::shownTab(workspace);
    Heartbeat stalls;
    Figures answer, answerCpu, longest, longestCpu, page;
    for (int round = 0; round < rounds; ++round) {
        const QImage before = tab->preview();
        const Inches at = publication.inchesOf(number);
        stalls.begin();
        QElapsedTimer timer;
        timer.start();
        workspace.document().moveSnippet(number, at.x + (round % 2 ? -0.01 : 0.01), at.y);
        while (tab->preview().cacheKey() == before.cacheKey() || !workspace.preview().isIdle()) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (timer.elapsed() > 120000) {
                std::fprintf(stderr, "%s: the new page did not come\n", what);
                return;
            }
        }
        page.add(msSince(timer));
        QApplication::processEvents();
        answer.add(stalls.answer());
        answerCpu.add(stalls.answerCpu());
        longest.add(stalls.longest());
        longestCpu.add(stalls.longestCpu());
    }
    std::printf("%-16s answer  median %8.2f  worst %8.2f ms\n", what, answer.at(0.5), answer.at(1));
    std::printf("%-16s  its CPU median %8.2f  worst %8.2f ms\n", what, answerCpu.at(0.5), answerCpu.at(1));
    std::printf("%-16s longest median %8.2f  worst %8.2f ms\n", what, longest.at(0.5), longest.at(1));
    std::printf("%-16s  its CPU median %8.2f  worst %8.2f ms\n", what, longestCpu.at(0.5), longestCpu.at(1));
    std::printf("%-16s page    median %8.2f  worst %8.2f ms\n", what, page.at(0.5), page.at(1));
    workspace.document().markSaved();
}

}  // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    platform::Settings::useFile(dir.filePath(QStringLiteral("settings.ini")));
    platform::MessageBox::setTestMode(true);
    platform::FileDialog::setTestMode(true);
    struct Case {
        const char *what;
        QByteArray sim;
    };
    const int many = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    const Case cases[] = {
        {"10,000 snippets", manySnippets(many)},
        {"1,000 snippets", manySnippets(1000)},
        {"10 MB inline", inlineText(10 * 1000 * 1000)},
        {"20,000 pages", flowingText(dir, 20000)},
    };
    for (const Case &c : cases) {
        const QString sim = dir.filePath(QString::fromLatin1(c.what).remove(QLatin1Char(',')).replace(' ', '_') +
                                         QStringLiteral(".sim"));
        if (!writeFile(sim, c.sim)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(sim));
            return 1;
        }
        measure(c.what, sim, rounds);
    }
    return 0;
}

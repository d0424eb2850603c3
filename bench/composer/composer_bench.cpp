// SPDX-License-Identifier: Apache-2.0
// How the composer keeps up with large publications, measured on the real
// workspace under the offscreen platform:
//   open    a sim of P pages with U snippet uses (read back through the
//           engine's callbacks), then Create PDF from it;
//   edit    a workspace of P pages and U windows made with Add and Snippet:
//           adding a page, switching tabs, resizing the main window, then
//           10,000 moves and 1,000 undos, and deleting every page;
//   text    a sim whose one snippet holds 10 MB of inline text, opened.
// Usage: composer_bench [PAGES USES [open|edit|text]] (defaults 1000 5000
// for open, and a fifth of the pages with two fifths of the uses for edit).
// Prints one line per step with its milliseconds.
#include "commands/document.h"
#include "engine/actions.h"
#include "engine/binding.h"
#include "model/publication.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "workspace/pagetabs.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

double elapsedMs(QElapsedTimer &timer)
{
    const double ms = timer.nsecsElapsed() / 1e6;
    timer.restart();
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

long peakMiB()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

// P pages; on each, its own text snippet and the rest of the uses spread
// over four snippets shared by every page (header, footer and the like).
QByteArray largeSim(int pages, int uses)
{
    QByteArray sim;
    const int shared = 4;
    const int perPage = std::max(1, uses / pages);
    for (int s = 1; s <= shared; ++s)
        sim += "snippet(" + QByteArray::number(s) + ",1,[0,0,7,0.5],[1,0,0,1,0.75," + QByteArray::number(s * 2) +
               "],\"Shared line " + QByteArray::number(s) + "\")\n";
    for (int p = 1; p <= pages; ++p) {
        const int own = shared + p;
        sim += "snippet(" + QByteArray::number(own) + ",0,[0,0,6,3],[1,0,0,1,1,4],\"Page " + QByteArray::number(p) +
               " has its own text.\\nA second line.\")\n";
        QByteArray list = QByteArray::number(own);
        for (int s = 1; s < perPage && s <= shared; ++s)
            list += "," + QByteArray::number(s);
        sim += "apage([paper(0,0,8.5,11)],[" + list + "])\n";
    }
    return sim;
}

QString writeSim(const QTemporaryDir &dir, const QString &name, const QByteArray &sim)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(sim);
    return path;
}

// Shows the workspace and opens a sim in it; returns the milliseconds.
double openInWorkspace(Workspace &workspace, const QString &sim)
{
    workspace.resize(1280, 800);
    workspace.show();
    settle();
    QElapsedTimer timer;
    timer.start();
    workspace.actions().openSimFile(sim);
    settle();
    return elapsedMs(timer);
}

void openAndCreate(const QTemporaryDir &dir, int pages, int uses)
{
    Workspace workspace;
    const double open = openInWorkspace(workspace, writeSim(dir, QStringLiteral("large.sim"), largeSim(pages, uses)));
    int made = 0;
    for (int p = 0; p < workspace.publication().pageCount(); ++p)
        made += static_cast<int>(workspace.publication().page(p)->uses().size());
    std::printf("open   %5d pages %6d uses        %8.1f ms\n", workspace.publication().pageCount(), made, open);

    QDir::setCurrent(dir.path());
    platform::FileDialog::queueName(dir.filePath(QStringLiteral("large.pdf")));
    QElapsedTimer timer;
    timer.start();
    workspace.actions().createPdf({});
    settle();
    std::printf("create PDF (%lld KiB)                 %8.1f ms\n",
                static_cast<long long>(QFileInfo(dir.filePath(QStringLiteral("large.pdf"))).size() / 1024),
                elapsedMs(timer));
    // Open does this first on a workspace that holds a publication.
    timer.restart();
    workspace.document().deleteAllPages();
    settle();
    std::printf("delete all %5d pages                 %8.1f ms\n", pages, elapsedMs(timer));
    workspace.document().markSaved();
}

void editLarge(int pages, int uses)
{
    Workspace workspace;
    workspace.resize(1280, 800);
    workspace.show();
    settle();
    auto *add = workspace.findChild<QPushButton *>(QStringLiteral("AddPageBtn"));
    auto *tabs = workspace.findChild<PageTabs *>(QStringLiteral("pages"));
    composer::Publication &p = workspace.publication();
    const int perPage = std::max(1, uses / pages);
    for (int i = 0; i < pages; ++i) {
        add->click();
        for (int s = 0; s < perPage; ++s) {
            p.setChooserIndex(p.chooser().size() - 1);
            workspace.insertSnippet();
            p.placeInches(p.currentUse()->number(), composer::Inches{0.2 + 0.3 * s, 8 - 0.2 * s, 2, 1.2});
        }
    }
    settle();
    int windows = 0;
    for (int i = 0; i < p.pageCount(); ++i)
        windows += static_cast<int>(p.page(i)->uses().size());
    QElapsedTimer timer;
    timer.start();
    add->click();
    settle();
    std::printf("edit   %5d pages %6d windows: add page     %8.1f ms\n", pages, windows, elapsedMs(timer));
    double worst = 0;
    for (int i : {0, pages / 2, pages - 1, 1, pages / 3}) {
        timer.restart();
        tabs->setCurrentIndex(i);
        settle();
        worst = std::max(worst, elapsedMs(timer));
    }
    std::printf("edit   %5d pages %6d windows: switch tab   %8.1f ms (worst of 5)\n", pages, windows, worst);
    worst = 0;
    for (QSize size : {QSize(1000, 700), QSize(1280, 800), QSize(900, 650)}) {
        timer.restart();
        workspace.resize(size);
        settle();
        worst = std::max(worst, elapsedMs(timer));
    }
    std::printf("edit   %5d pages %6d windows: resize       %8.1f ms (worst of 3)\n", pages, windows, worst);

    // A long session: 10,000 moves, each its own step, then 1,000 undos,
    // each repainted.
    composer::PublicationDocument &document = workspace.document();
    tabs->setCurrentIndex(0);
    settle();
    const int number = p.page(0)->uses().front()->number();
    const composer::Inches start = p.inchesOf(number);
    std::vector<double> steps;
    for (int i = 0; i < 10000; ++i) {
        timer.restart();
        document.moveSnippet(number, start.x + (i % 50) * 0.01, start.y, document.newGesture());
        steps.push_back(elapsedMs(timer));
    }
    std::printf("edit   %5d pages %6d windows: move         %8.3f ms (worst %.1f of 10,000)\n", pages, windows,
                median(steps), *std::max_element(steps.begin(), steps.end()));
    steps.clear();
    for (int i = 0; i < 1000; ++i) {
        timer.restart();
        document.undoStack().undo();
        settle();
        steps.push_back(elapsedMs(timer));
    }
    std::printf("edit   %5d pages %6d windows: undo         %8.3f ms (worst %.1f of 1,000, %d steps kept)\n", pages,
                windows, median(steps), *std::max_element(steps.begin(), steps.end()), document.undoStack().count());

    // Deleting every page, as Open does first.
    timer.restart();
    document.deleteAllPages();
    settle();
    std::printf("edit   %5d pages %6d windows: delete all   %8.1f ms\n", pages + 1, windows, elapsedMs(timer));
    document.markSaved();
}

// A sim whose one snippet holds megabytes of inline text: opened, shown.
void hugeText(const QTemporaryDir &dir, int megabytes)
{
    QByteArray text;
    while (text.size() < megabytes * (1 << 20))
        text += "A line of inline text, over and over.\\n";
    Workspace workspace;
    const double open = openInWorkspace(
        workspace, writeSim(dir, QStringLiteral("huge.sim"),
                            "snippet(1,0,[0,0,6,9],[1,0,0,1,1,1],\"" + text + "\")\napage([paper(0,0,8.5,11)],[1])\n"));
    std::printf("open   a %d MB inline text              %8.1f ms, peak %ld MiB\n", megabytes, open, peakMiB());
    workspace.document().markSaved();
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
    const int pages = argc > 2 ? std::atoi(argv[1]) : 0;
    const int uses = argc > 2 ? std::atoi(argv[2]) : 0;
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    if (only != "edit" && only != "text")
        openAndCreate(dir, pages > 0 ? pages : 1000, uses > 0 ? uses : 5000);
    if (only != "open" && only != "text")
        editLarge(pages > 0 ? pages / 5 : 200, uses > 0 ? uses * 2 / 5 : 2000);
    if (only == "text" || only.isEmpty())
        hugeText(dir, 10);
    if (!platform::MessageBox::shown().isEmpty())
        std::printf("messages: %s\n", qPrintable(platform::MessageBox::shown().constFirst().text));
    return 0;
}

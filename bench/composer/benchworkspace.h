// SPDX-License-Identifier: Apache-2.0
// The workspace as the composer's benchmarks wait for it: the page tab
// shown, and its page made and drawn.
#pragma once

#include "preview/pagepreview.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace benchworkspace {

inline PageTab *shownTab(Workspace &workspace)
{
    auto *pages = workspace.findChild<PageTabs *>(QStringLiteral("pages"));
    return static_cast<PageTab *>(pages->widget(pages->currentIndex()));
}

// Until the page shown has its preview at its panel's size and nothing is
// on its way; false when that took longer than the time given.
inline bool settled(Workspace &workspace, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        PageTab *tab = shownTab(workspace);
        if (tab && tab->preview().size() == tab->previewPixels() && workspace.preview().isIdle())
            return true;
        QThread::msleep(1);
    }
    return false;
}

}  // namespace benchworkspace

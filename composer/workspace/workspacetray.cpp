// SPDX-License-Identifier: Apache-2.0
#include "workspace/workspacetray.h"

#include "platform/tray.h"
#include "viewer/pdfviewer.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

WorkspaceTray::WorkspaceTray(QWidget *workspace, std::function<PdfViewer *()> viewer)
    : QObject(workspace), workspace_(workspace), viewer_(std::move(viewer))
{
}

void WorkspaceTray::minimize()
{
    if (!platform::Tray::available()) {
        // Without a tray nothing may vanish without a way back: the windows
        // are minimised as usual instead.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() != Qt::Popup)
                w->showMinimized();
        return;
    }
    // Every other window goes; only the workspace and the viewer, as it was,
    // come back.
    PdfViewer *viewer = viewer_();
    viewerBeforeTray_ = viewer && viewer->isVisible();
    if (viewer) {
        viewer->setQuickBarEnabled(false);
        viewer->hide();
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != workspace_ && w->isVisible() && w->windowType() != Qt::Popup)
            w->hide();
    if (!icon_) {
        icon_ = new QSystemTrayIcon(QIcon(QStringLiteral(":/korvel/korvel-composer.svg")), this);
        icon_->setToolTip(QStringLiteral("Double click to restore Korvel"));
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                restore();
        });
    }
    workspace_->hide();
    icon_->show();
}

void WorkspaceTray::restore()
{
    workspace_->showMaximized();
    // The viewer comes back as it was; the other windows stay hidden.
    if (PdfViewer *viewer = viewer_()) {
        if (viewerBeforeTray_)
            viewer->show();
        viewer->setQuickBarEnabled(true);
    }
    if (icon_)
        icon_->hide();
    workspace_->activateWindow();
}

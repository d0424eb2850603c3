// SPDX-License-Identifier: Apache-2.0
// "Minimize to tray": every window of the program goes behind an icon in
// the system tray, and a double click on the icon brings back the
// workspace and the viewer as it was. Without a tray nothing may vanish
// without a way back, so the windows are only minimised.
#pragma once

#include <QObject>

#include <functional>

class PdfViewer;
class QSystemTrayIcon;
class QWidget;

class WorkspaceTray : public QObject {
    Q_OBJECT

public:
    // viewer gives the viewer if it has been made, null otherwise.
    WorkspaceTray(QWidget *workspace, std::function<PdfViewer *()> viewer);

    void minimize();
    void restore();

private:
    QWidget *workspace_;
    std::function<PdfViewer *()> viewer_;
    QSystemTrayIcon *icon_ = nullptr;
    bool viewerBeforeTray_ = false;
};

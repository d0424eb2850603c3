// SPDX-License-Identifier: Apache-2.0
// The program's start, in its fixed order: the workspace first (it is the
// main window), then the splash window, then the stream editor, hidden;
// then the splash is shown over the maximised workspace. main() runs the
// event loop afterwards; tests start the composer the same way.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>

#include <memory>

class QApplication;
class Workspace;
class Splash;

namespace composer {

// The application's names, icon and the filters every window relies on.
void setUpApplication(QApplication &application);

class Startup {
public:
    // arguments: the program's command line, as bytes; a single argument
    // after the program's name is a sim to open.
    explicit Startup(const QList<QByteArray> &arguments);
    ~Startup();

    void show();

    Workspace &workspace() const { return *workspace_; }
    // The splash until it has closed.
    Splash *splash() const;

private:
    std::unique_ptr<Workspace> workspace_;
    QPointer<Splash> splash_;
};

}  // namespace composer

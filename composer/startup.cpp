// SPDX-License-Identifier: Apache-2.0
#include "startup.h"

#include "platform/hints.h"
#include "platform/keystate.h"
#include "splash.h"
#include "version.h"
#include "workspace/pagetabsaccessible.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QIcon>

namespace composer {

void setUpApplication(QApplication &application)
{
    // The application title, which the workspace's caption starts with.
    QApplication::setOrganizationName(version::organisation);
    QApplication::setApplicationName(version::productName);
    QApplication::setApplicationVersion(version::fileVersion);
    QGuiApplication::setDesktopFileName(version::desktopName);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/korvel/korvel-composer.svg")));
    platform::KeyState::install(application);
    platform::Hints::install(application);
    PageTabAccess::install();
}

Startup::Startup(const QList<QByteArray> &arguments)
{
    workspace_ = std::make_unique<Workspace>();
    if (arguments.size() == 2)
        workspace_->setStartupSim(arguments.at(1));
    splash_ = new Splash(workspace_.get());
    QObject::connect(splash_, &Splash::finished, workspace_.get(), &Workspace::splashClosed);
    // The stream editor belongs to the workspace, which made it hidden and
    // shows it when a stream is first edited.
}

Startup::~Startup() = default;

Splash *Startup::splash() const
{
    return splash_;
}

void Startup::show()
{
    workspace_->showMaximized();
    if (splash_) {
        splash_->show();
        splash_->raise();
    }
}

}  // namespace composer

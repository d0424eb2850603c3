// The composer: lays out pages and snippets with the mouse and has the
// engine library turn them into PDF files.
#include "pages.h"
#include "platform/hints.h"
#include "platform/keystate.h"
#include "version.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(composer::version::organisation);
    QApplication::setApplicationName(composer::version::productName);
    QApplication::setApplicationVersion(composer::version::fileVersion);
    platform::KeyState::install(application);
    platform::Hints::install(application);

    TForm1 workspace;
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 2)
        workspace.setStartupSim(arguments.at(1));
    workspace.showMaximized();
    return QApplication::exec();
}

// The composer: lays out pages and snippets with the mouse and has the
// engine library turn them into PDF files.
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    composer::setUpApplication(application);
    composer::Startup start(QApplication::arguments());
    start.show();
    return QApplication::exec();
}

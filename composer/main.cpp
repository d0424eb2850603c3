// SPDX-License-Identifier: Apache-2.0
// The composer: lays out pages and snippets with the mouse and has the
// engine library turn them into PDF files.
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    composer::setUpApplication(application);
    // The toolkit has taken its own options out of argv. A file name is
    // bytes: decoded as text and encoded again, one that is not UTF-8
    // would name another file.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    composer::Startup start(arguments);
    start.show();
    return QApplication::exec();
}

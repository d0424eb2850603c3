// SPDX-License-Identifier: Apache-2.0
// The composer: lays out pages and snippets with the mouse and has the
// engine library turn them into PDF files.
#include "startup.h"
#include "version.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Answered before the toolkit starts, so that it needs no screen.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", qPrintable(composer::version::productName),
                    qPrintable(composer::version::fileVersion));
        return 0;
    }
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

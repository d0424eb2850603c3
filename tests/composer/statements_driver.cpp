// SPDX-License-Identifier: Apache-2.0
// The statements dialog as the stream editor runs it, for the end-to-end
// test under a real X server: round after round until Done, each inserted
// text printed after a line "inserted:".
// Usage: statements_driver PROGRAM_FOLDER WORKING_FOLDER
#include "platform/datafolders.h"
#include "platform/hints.h"
#include "platform/keystate.h"
#include "statements/statementsdialog.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: statements_driver PROGRAM_FOLDER WORKING_FOLDER\n", stderr);
        return 2;
    }
    platform::KeyState::install(application);
    platform::Hints::install(application);
    platform::DataFolders::setProgramFolder(QString::fromLocal8Bit(argv[1]));
    QWidget editor;
    editor.setWindowTitle(QStringLiteral("Stream editor"));
    editor.resize(444, 379);
    editor.show();
    while (const std::optional<QString> text =
               StatementsDialog::runOnce(&editor, composer::Inches{1, 2, 3, 0.5}, QString::fromLocal8Bit(argv[2]))) {
        std::printf("inserted:\n%s\n", text->toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}

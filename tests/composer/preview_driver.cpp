// SPDX-License-Identifier: Apache-2.0
// A composer's preview and nothing else, for the test that ends it with a
// signal: it makes its folder, leaves a page's PDF in it as a render in
// flight would, prints the folder's name and waits to be ended.
#include "engine/binding.h"
#include "model/publication.h"
#include "preview/pagepreview.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    composer::Publication publication;
    composer::EngineBinding binding(publication);
    binding.start();
    composer::PagePreview preview(binding);
    QFile page(preview.folder() + QStringLiteral("/page.pdf"));
    if (!page.open(QIODevice::WriteOnly) || page.write("%PDF-1.2 a page being drawn\n") < 0)
        return 1;
    page.close();
    std::printf("%s\n", QFile::encodeName(preview.folder()).constData());
    std::fflush(stdout);
    return QGuiApplication::exec();
}

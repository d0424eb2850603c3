#include "platform/desktop.h"

#include <QDesktopServices>

namespace platform {

namespace {

struct Seam {
    bool testMode = false;
    QList<QUrl> opened;
};

Seam &seam()
{
    static Seam instance;
    return instance;
}

}  // namespace

bool Desktop::open(const QUrl &url)
{
    if (seam().testMode) {
        seam().opened.append(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void Desktop::setTestMode(bool on)
{
    seam().testMode = on;
}

const QList<QUrl> &Desktop::opened()
{
    return seam().opened;
}

void Desktop::clear()
{
    seam().opened.clear();
}

}  // namespace platform

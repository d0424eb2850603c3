// Opening a file, a web address or a new mail with the desktop's own
// programs. Tests record the addresses instead.
#pragma once

#include <QList>
#include <QUrl>

namespace platform {

class Desktop {
public:
    static bool open(const QUrl &url);
    static void setTestMode(bool on);
    static const QList<QUrl> &opened();
    static void clear();
};

}  // namespace platform

// SPDX-License-Identifier: Apache-2.0
// Opening a file, a web address or a new mail with the desktop's own
// programs. Tests record the addresses instead, and say whether the desktop
// had a program for them.
#pragma once

#include <QList>
#include <QUrl>

namespace platform {

class Desktop {
public:
    // False when nothing could be asked to open the address: no launcher,
    // or, for a file, no program the desktop has for files of its type.
    static bool open(const QUrl &url);
    static void setTestMode(bool on);
    // In test mode, what open answers from now on (true until cleared).
    static void setOpenResult(bool opened);
    static const QList<QUrl> &opened();
    static void clear();
};

}  // namespace platform

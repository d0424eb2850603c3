// SPDX-License-Identifier: Apache-2.0
// Modal message boxes. Every question and warning of the composer goes
// through here, so tests can queue the user's answers and read what was
// shown instead of facing a real box.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace platform {

enum class Icon { None, Information, Warning, Error, Question };

enum Button : int { Ok = 0x1, Yes = 0x2, No = 0x4, Cancel = 0x8 };

struct ShownBox {
    Icon icon = Icon::None;
    QString text;  // exactly as the composer worded it; "\r" is a line break
    int buttons = Ok;
};

class MessageBox {
public:
    // Shows text with the buttons (an OR of Button values) and returns the
    // one the user pressed; closing the box counts as its Cancel, No or Ok.
    static int ask(QWidget *parent, Icon icon, const QString &text, int buttons);
    static void tell(QWidget *parent, Icon icon, const QString &text) { ask(parent, icon, text, Ok); }

    // Test seam. In test mode no real box appears: each box takes the next
    // queued answer, or asks the answerer, or gets the closing answer.
    static void setTestMode(bool on);
    static void queueAnswer(int button);
    static void setAnswerer(std::function<int(const ShownBox &)> answerer);
    static const QList<ShownBox> &shown();
    static void clearShown();
};

}  // namespace platform

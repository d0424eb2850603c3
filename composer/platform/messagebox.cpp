// SPDX-License-Identifier: Apache-2.0
#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

namespace platform {

namespace {

// Test state shared by every box for the whole run. Queued answers are used before the answerer,
// and every box is recorded in shown.
struct Seam {
    bool testMode = false;
    QQueue<int> answers;
    std::function<int(const ShownBox &)> answerer;
    QList<ShownBox> shown;
};

Seam &seam()
{
    static Seam instance;
    return instance;
}

// The answer for a box closed without pressing a button, and for a test that gave no usable
// answer. It is Cancel if offered, else No, else Ok. For example, Yes|No closes as No, and
// Yes|No|Cancel closes as Cancel.
int closingAnswer(int buttons)
{
    if (buttons & Cancel)
        return Cancel;
    if (buttons & No)
        return No;
    return Ok;
}

// The window title follows the icon; a box without an icon is titled with the application's
// display name.
QString titleOf(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return QStringLiteral("Error");
    case Icon::Warning:
        return QStringLiteral("Warning");
    case Icon::Question:
        return QStringLiteral("Confirm");
    case Icon::Information:
        return QStringLiteral("Information");
    case Icon::None:
        break;
    }
    return QApplication::applicationDisplayName();
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Carriage returns and CR LF pairs are line breaks in the composer's texts.
QString displayed(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

int MessageBox::ask(QWidget *parent, Icon icon, const QString &text, int buttons)
{
    Seam &s = seam();
    // The box is recorded before it is answered, so shown() also lists boxes that found no answer.
    const ShownBox box{icon, text, buttons};
    if (s.testMode) {
        s.shown.append(box);
        int answer = 0;
        if (!s.answers.isEmpty())
            answer = s.answers.dequeue();
        else if (s.answerer)
            answer = s.answerer(box);
        // An answer that shares no bit with the buttons offered falls back to the closing answer.
        // This includes 0, when neither a queue nor an answerer gave one. A queued Yes for an
        // Ok-only box returns Ok.
        return (answer & buttons) ? answer : closingAnswer(buttons);
    }
    QMessageBox message(qtIcon(icon), titleOf(icon), displayed(text), QMessageBox::NoButton, parent);
    // Plain text, so that markup-like characters in the composer's wording show as written and are
    // not read as rich text.
    message.setTextFormat(Qt::PlainText);
    struct Choice {
        int button;
        QMessageBox::StandardButton standard;
    };
    // One table serves both directions: it builds the set of standard buttons, and it maps the
    // pressed one back to a Button value.
    const Choice choices[] = {{Yes, QMessageBox::Yes}, {No, QMessageBox::No}, {Ok, QMessageBox::Ok},
                              {Cancel, QMessageBox::Cancel}};
    QMessageBox::StandardButtons standard;
    for (const Choice &c : choices)
        if (buttons & c.button)
            standard |= c.standard;
    message.setStandardButtons(standard);
    // The Escape key picks the same button the closing answer names, so pressing Escape and
    // closing the box give one result.
    message.setEscapeButton(message.button(buttons & Cancel ? QMessageBox::Cancel
                                           : buttons & No   ? QMessageBox::No
                                                            : QMessageBox::Ok));
    // exec returns the standard button pressed; any value matching no choice falls back to the
    // closing answer.
    const int pressed = message.exec();
    for (const Choice &c : choices)
        if (pressed == c.standard)
            return c.button;
    return closingAnswer(buttons);
}

void MessageBox::setTestMode(bool on)
{
    seam().testMode = on;
}

void MessageBox::queueAnswer(int button)
{
    seam().answers.enqueue(button);
}

void MessageBox::setAnswerer(std::function<int(const ShownBox &)> answerer)
{
    seam().answerer = std::move(answerer);
}

const QList<ShownBox> &MessageBox::shown()
{
    return seam().shown;
}

void MessageBox::clearShown()
{
    // This also drops queued answers, but keeps the answerer and the test mode.
    seam().shown.clear();
    seam().answers.clear();
}

}  // namespace platform

// SPDX-License-Identifier: Apache-2.0
#include "platform/hints.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QToolButton>
#include <QWidget>

namespace platform {

void setHint(QWidget *widget, const QString &text)
{
    QString shown = text;
    // CR LF pairs must be replaced first: "a\r\nb" becomes one line break, not two. Only then does
    // each lone "\r" become "\n".
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    widget->setToolTip(shown);
    widget->setAccessibleDescription(shown);
}

QToolButton *iconButton(QWidget *parent, const char *name, const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setAutoRaise(true);
    setHint(button, hint);
    button->setAccessibleName(hint);
    return button;
}

Hints &Hints::instance()
{
    static Hints hints;
    return hints;
}

// The static flag makes repeated calls do nothing, so the one instance is installed as a filter
// only once.
void Hints::install(QApplication &application)
{
    static bool installed = false;
    if (!installed)
        application.installEventFilter(&instance());
    installed = true;
}

void Hints::exempt(QWidget *widget)
{
    // The list only grows. An entry whose widget was destroyed reads as null and never matches
    // again.
    instance().exempt_.append(widget);
}

// Only ToolTip events are ever consumed, and only while hints are off. Returning true keeps the
// tool tip from appearing. Exempt widgets are found by comparing pointers with the watched object.
bool Hints::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || enabled_)
        return false;
    for (const QPointer<QWidget> &w : exempt_)
        if (w.data() == watched)
            return false;
    return true;
}

}  // namespace platform

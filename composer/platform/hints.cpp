#include "platform/hints.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace platform {

Hints &Hints::instance()
{
    static Hints hints;
    return hints;
}

void Hints::install(QApplication &application)
{
    static bool installed = false;
    if (!installed)
        application.installEventFilter(&instance());
    installed = true;
}

void Hints::exempt(QWidget *widget)
{
    instance().exempt_.append(widget);
}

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

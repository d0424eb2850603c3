// SPDX-License-Identifier: Apache-2.0
#include "platform/keystate.h"

#include <QApplication>
#include <QKeyEvent>

namespace platform {

KeyState &KeyState::instance()
{
    static KeyState state;
    return state;
}

void KeyState::install(QApplication &application)
{
    static bool installed = false;
    if (!installed)
        application.installEventFilter(&instance());
    installed = true;
}

bool KeyState::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        Qt::KeyboardModifiers held = key->modifiers();
        // The press of a modifier key itself does not always carry its own
        // modifier, depending on the windowing system.
        if (key->key() == Qt::Key_Shift)
            held |= Qt::ShiftModifier;
        else if (key->key() == Qt::Key_Control)
            held |= Qt::ControlModifier;
        else if (key->key() == Qt::Key_Alt)
            held |= Qt::AltModifier;
        state_ = held & tracked;
    } else if (event->type() == QEvent::KeyRelease) {
        state_ = {};
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform

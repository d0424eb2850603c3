// SPDX-License-Identifier: Apache-2.0
// The Shift, Ctrl and Alt keys as the user held them when pressing the last
// key: recorded by one application-wide filter on every key press and
// cleared on every release. Buttons that behave differently with Shift or
// Ctrl read it when they are pressed.
#pragma once

#include <QObject>

class QApplication;

namespace platform {

class KeyState : public QObject {
    Q_OBJECT

public:
    static KeyState &instance();
    // Installs the filter on the application (once).
    static void install(QApplication &application);

    Qt::KeyboardModifiers state() const { return state_; }
    bool isExactly(Qt::KeyboardModifiers modifiers) const { return state_ == modifiers; }
    void clear() { state_ = {}; }
    // Tests set the state as a user's keys would.
    void set(Qt::KeyboardModifiers modifiers) { state_ = modifiers & tracked; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr Qt::KeyboardModifiers tracked = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    Qt::KeyboardModifiers state_;
};

}  // namespace platform

// SPDX-License-Identifier: Apache-2.0
// "Show hints": tool tips on or off for the whole program. One filter on the
// application swallows tool tips while hints are off, except on the few
// controls that explain the setting itself.
#pragma once

#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>

class QApplication;
class QIcon;
class QToolButton;
class QWidget;

namespace platform {

// A control's hint: its tool tip and its accessible description. Hints are
// written with Windows line ends ("\r\n"); they break lines at "\n" here.
void setHint(QWidget *widget, const QString &text);
// A button without a caption, shown by its icon: its hint is its name for
// assistive technology as well.
QToolButton *iconButton(QWidget *parent, const char *name, const QString &hint, const QIcon &icon);

class Hints : public QObject {
    Q_OBJECT

public:
    static Hints &instance();
    static void install(QApplication &application);
    static bool enabled() { return instance().enabled_; }
    static void setEnabled(bool on) { instance().enabled_ = on; }
    // This widget shows its hint whatever the setting.
    static void exempt(QWidget *widget);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool enabled_ = true;
    QList<QPointer<QWidget>> exempt_;
};

}  // namespace platform

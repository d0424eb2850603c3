// "Show hints": tool tips on or off for the whole program. One filter on the
// application swallows tool tips while hints are off, except on the few
// controls that explain the setting itself.
#pragma once

#include <QObject>
#include <QPointer>
#include <QList>

class QApplication;
class QWidget;

namespace platform {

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

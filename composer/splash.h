// SPDX-License-Identifier: Apache-2.0
// The splash window shown while the composer starts: the product logo and,
// sliding up beneath it, the product name and the copyright line. It closes
// by itself after a while, or at once when clicked.
#pragma once

#include <QWidget>

class QLabel;
class QTimer;

class Splash : public QWidget {
    Q_OBJECT

public:
    explicit Splash(QWidget *parent = nullptr);

    // The timer's step and the counter at which the splash closes: one tick
    // every 50 ms, 10 counted per tick, so 250 ticks.
    static constexpr int tickMilliseconds = 50;
    static constexpr int counterStep = 10;
    static constexpr int counterEnd = 2500;
    static constexpr int slideStep = 2;
    static constexpr int slideEnd = 3;

    QWidget *lowerPanel() const { return lower_; }
    int counter() const { return counter_; }
    // One tick of the timer (tests run them without waiting).
    void tick();

signals:
    // The splash has closed; it deletes itself afterwards.
    void finished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *lower_ = nullptr;
    QTimer *timer_ = nullptr;
    int counter_ = 0;
    bool finished_ = false;
};

// SPDX-License-Identifier: Apache-2.0
// The Movie tab's preview area. It plays a movie inside the statements
// dialog when the composer was built with Qt Multimedia and the machine has
// a backend that can play the file; otherwise, and for every file that
// cannot be played, it says why in the area itself. A player is made at
// each Play, so the dialog opens without starting the media backend.
// A backend that neither starts a file nor reports an error (it happens
// with some broken files) would leave the area blank for good, so a movie
// that has not started within a few seconds is given up with a message.
#pragma once

#include <QWidget>

#include <chrono>
#include <memory>

class QLabel;
class QTimer;
class QStackedLayout;

class MoviePreview : public QWidget {
    Q_OBJECT

public:
    explicit MoviePreview(QWidget *parent);
    ~MoviePreview() override;

    // Loads the file and plays it; an empty name or a missing file gives a
    // message instead.
    void play(const QString &fileName);
    void stop();

    // The message the area shows, or an empty text while it shows a movie.
    QString message() const;

    // How long a movie may take to start before it is given up.
    void setStartLimit(std::chrono::milliseconds limit);

private:
    struct Player;
    void showMessage(const QString &text);
    void showVideo();
    void giveUpStarting();
    void dropPlayer();

    QStackedLayout *stack_;
    QLabel *message_;
    QTimer *startWatch_;
    std::unique_ptr<Player> player_;
};

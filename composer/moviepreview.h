// The Movie tab's preview area. It plays a movie inside the statements
// dialog when the composer was built with Qt Multimedia and the machine has
// a backend that can play the file; otherwise, and for every file that
// cannot be played, it says why in the area itself. The player is made at
// the first Play, so the dialog opens without starting the media backend.
#pragma once

#include <QWidget>

#include <memory>

class QLabel;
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

private:
    struct Player;
    void showMessage(const QString &text);
    void showVideo();

    QStackedLayout *stack_;
    QLabel *message_;
    std::unique_ptr<Player> player_;
};

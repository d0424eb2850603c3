// SPDX-License-Identifier: Apache-2.0
#include "statements/moviepreview.h"

#include <algorithm>

#include <QFileInfo>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>

#ifdef KORVEL_WITH_MULTIMEDIA
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>
#endif

namespace {

// Shown at construction and whenever play() gets an empty name.
const QString noMovieChosen = QStringLiteral("Choose a movie file first:\nBrowse for movies...");
constexpr std::chrono::seconds defaultStartLimit{15};

}  // namespace

#ifdef KORVEL_WITH_MULTIMEDIA
// One Play's objects. All three are children of the preview and are deleted through dropPlayer();
// without Qt Multimedia the struct is empty and player_ is never made.
struct MoviePreview::Player {
    QMediaPlayer *media = nullptr;
    QAudioOutput *audio = nullptr;
    QVideoWidget *video = nullptr;
};
#else
struct MoviePreview::Player {};
#endif

MoviePreview::MoviePreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("moviePreview"));
    setAccessibleName(QStringLiteral("Movie preview"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("movieMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    message_->setAutoFillBackground(true);
    message_->setBackgroundRole(QPalette::Base);
    stack_->addWidget(message_);
    // The start watch runs from play() until a loaded or buffering status, a message or stop(); if
    // it fires first, giveUpStarting() takes over. Its interval is 15 seconds until
    // setStartLimit() changes it.
    startWatch_ = new QTimer(this);
    startWatch_->setSingleShot(true);
    startWatch_->setInterval(defaultStartLimit);
    connect(startWatch_, &QTimer::timeout, this, &MoviePreview::giveUpStarting);
    showMessage(noMovieChosen);
}

MoviePreview::~MoviePreview() = default;

void MoviePreview::setStartLimit(std::chrono::milliseconds limit)
{
    startWatch_->setInterval(limit);
}

QString MoviePreview::message() const
{
    // The InvalidMedia handler in play() relies on this empty text to tell whether an error
    // message is already up.
    return stack_->currentWidget() == message_ ? message_->text() : QString();
}

void MoviePreview::giveUpStarting()
{
    stop();
    // Rounded down to whole seconds and at least 1: a 500 ms limit gives a count of 0 and is
    // reported as 1.
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>(startWatch_->intervalAsDuration());
    showMessage(QStringLiteral("This movie cannot be played here:\nit did not start within %1 seconds.")
                    .arg(std::max<qint64>(1, limit.count())));
}

void MoviePreview::showMessage(const QString &text)
{
    // Stopping the watch here means any message, an error's included, ends the wait, so
    // giveUpStarting() cannot replace it later.
    startWatch_->stop();
    message_->setText(text);
    message_->setAccessibleDescription(text);
    stack_->setCurrentWidget(message_);
}

#ifdef KORVEL_WITH_MULTIMEDIA

void MoviePreview::showVideo()
{
    stack_->setCurrentWidget(player_->video);
}

void MoviePreview::play(const QString &fileName)
{
    // The previous movie and the watch are halted before the name is checked, so a bad name also
    // leaves nothing playing.
    stop();
    if (fileName.isEmpty())
        return showMessage(noMovieChosen);
    if (!QFileInfo(fileName).isFile())
        return showMessage(QStringLiteral("The movie file was not found:\n") + fileName);
    // Each Play gets a player of its own: the backend may still report on
    // the file before (a late error for a broken file), and that report
    // must not land on the movie now chosen.
    dropPlayer();
    player_ = std::make_unique<Player>();
    player_->media = new QMediaPlayer(this);
    player_->audio = new QAudioOutput(this);
    player_->video = new QVideoWidget(this);
    player_->video->setObjectName(QStringLiteral("movieVideo"));
    player_->media->setAudioOutput(player_->audio);
    player_->media->setVideoOutput(player_->video);
    // The new video widget joins the stack for this Play only; dropPlayer() takes it out again.
    stack_->addWidget(player_->video);
    connect(player_->media, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) {
                showMessage(QStringLiteral("This movie cannot be played here:\n") + text);
            });
    connect(player_->media, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        switch (status) {
        case QMediaPlayer::InvalidMedia:
            // errorOccurred may already have put up the backend's own text; errorString() is used
            // only while the video still shows.
            if (message().isEmpty())
                showMessage(QStringLiteral("This movie cannot be played here:\n") + player_->media->errorString());
            break;
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::EndOfMedia:
            // These statuses show the backend has taken up the file, so the start limit no longer
            // applies.
            startWatch_->stop();
            break;
        default:
            break;
        }
    });
    // Checked after the connections are made; with no backend the video is never shown and the
    // watch never started.
    if (!player_->media->isAvailable())
        return showMessage(QStringLiteral("Movies cannot be played on this machine:\n"
                                          "no multimedia backend is installed."));
    showVideo();
    // The watch starts before setSource(), so the limit covers loading as well as starting.
    startWatch_->start();
    player_->media->setSource(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    player_->media->play();
}

void MoviePreview::dropPlayer()
{
    if (!player_)
        return;
    // Disconnected first: the lambdas read player_, which is about to belong to the next Play, so
    // a late signal of the old player must reach nothing.
    player_->media->disconnect(this);
    stack_->removeWidget(player_->video);
    // Removed from the stack but still a child widget, so it is hidden at once; the three objects
    // go when control returns to the event loop.
    player_->video->hide();
    player_->media->deleteLater();
    player_->audio->deleteLater();
    player_->video->deleteLater();
    player_.reset();
}

void MoviePreview::stop()
{
    startWatch_->stop();
    if (player_)
        player_->media->stop();
}

#else

void MoviePreview::showVideo() {}

// Without Qt Multimedia any non-empty name, existing or not, gives the build message.
void MoviePreview::play(const QString &fileName)
{
    if (fileName.isEmpty())
        return showMessage(noMovieChosen);
    showMessage(QStringLiteral("Movies cannot be played here:\n"
                               "this Korvel Composer was built without Qt Multimedia."));
}

void MoviePreview::stop()
{
    startWatch_->stop();
}

#endif

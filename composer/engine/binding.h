// SPDX-License-Identifier: Apache-2.0
// The composer's side of the engine library. It makes the eight calls the
// composer needs and receives the engine's four callbacks, which rebuild
// the publication while a loaded sim is stepped through. The library keeps
// one document per process, so one binding is registered at a time.
//
// A call is busy from its start to its return. The error callback shows a
// modal box, which runs a nested event loop while the call is still under
// way; nothing may start another engine call then (the engine would refuse
// it), so callers ask isBusy() first.
//
// Some calls belong together: a sim is loaded into the engine by one and
// read back by the next. Anything that waits for the binding to be free in
// between (the page preview does) would run its own calls there and replace
// the loaded sim, so a BusyScope keeps the binding busy across both.
//
// The page preview makes its PDF on a thread of its own (a heavy page takes
// the engine a second, which the window must not wait for). Its calls are
// the quiet ones below; they take the engine's lock, which every call of
// the GUI thread holds too (a BusyScope holds it while it lives), so the
// engine runs one call at a time whichever thread makes it. A call of the
// GUI thread that comes while the preview's is under way waits for it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

namespace composer {

class Publication;

class EngineBinding : public QObject {
    Q_OBJECT

public:
    explicit EngineBinding(Publication &publication, QObject *parent = nullptr);
    ~EngineBinding() override;

    // initializesim once, then setcallbacks with the four callbacks.
    void start();

    bool isBusy() const { return busy_ > 0; }

    // Busy while it lives, whatever calls are made meanwhile.
    class BusyScope {
    public:
        explicit BusyScope(EngineBinding &binding);
        ~BusyScope();
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        EngineBinding &binding_;
    };
    // Engine calls made so far (tests use it to see that none was made).
    int callCount() const { return calls_; }

    // Each returns the messages the engine reported during the call; an
    // empty list means the engine reported no failure.
    // initializesim, one pushsim per fact of the publication, producepdf.
    // When the engine refuses a fact, nothing is produced or saved.
    QList<QByteArray> producePdf(const QByteArray &fileName);
    // initializesim, one pushsim per given fact, producepdf, without showing
    // any message: a preview made at every change must not open a box at
    // every change. The messages are only returned. From any thread; it
    // does not make the binding busy.
    QList<QByteArray> producePdfQuietly(const QList<QByteArray> &facts, const QByteArray &fileName);
    // initializesim, one pushsim per fact, savesimfile.
    QList<QByteArray> saveSim(const QByteArray &fileName);
    // measuresnippet: the lines of a text snippet's stream that a box of
    // that size cuts off (0 when it fits, or when nothing is wrapped). From
    // any thread, as producePdfQuietly.
    int linesPast(double widthInches, double heightInches, const QByteArray &stream);
    // loadsimfile only; the publication is rebuilt by readBack().
    QList<QByteArray> loadSim(const QByteArray &fileName);
    // stepthroughsim and stepthroughsimextras into the publication.
    void readBack();

    // Shows an engine message to the user; without one the messages are
    // only collected.
    void setMessageShower(std::function<void(const QByteArray &)> shower) { shower_ = std::move(shower); }

    // An engine message as the user reads it: file names in it are UTF-8,
    // sim text is Windows-1252.
    static QString readable(const QByteArray &message);

signals:
    void busyChanged(bool busy);

private:
    class Call;
    friend struct Callbacks;
    void pushPublication();
    void reportError(const QByteArray &message);

    Publication &publication_;
    std::function<void(const QByteArray &)> shower_;
    QList<QByteArray> errors_;
    // Held by every call, whichever thread makes it; a BusyScope holds it
    // across the calls it keeps together.
    std::recursive_mutex engine_;
    int busy_ = 0;
    std::atomic<int> calls_ = 0;
    bool quiet_ = false;
};

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
#include "engine/binding.h"

#include "model/publication.h"
#include "platform/encoding.h"

#include <QScopedValueRollback>

#include <kordoc.h>

namespace composer {

namespace {

// The binding the plain C callbacks forward to. It is set by start(), and the destructor clears it
// only when it still points at the binding being destroyed.
EngineBinding *registered = nullptr;

}  // namespace

// The engine's callbacks are plain C functions; they hand everything to the
// registered binding. Nothing may leave them as an exception: they are
// called from inside the library.
struct Callbacks {
    static void KORDOC_CALL page(double x1, double y1, double x2, double y2)
    {
        guard([&](EngineBinding &b) { b.publication_.readBackPage(x1, y1, x2, y2); });
    }

    static void KORDOC_CALL snippet(int32_t id, int32_t flag, double r1, double r2, double r3, double r4, double m1,
                                    double m2, double m3, double m4, double m5, double m6, const char *stream)
    {
        guard([&](EngineBinding &b) {
            // Groups the first four numbers and the six that follow as the two members of a
            // SnippetFact, in the order the engine passes them.
            const SnippetFact fact{{r1, r2, r3, r4}, {m1, m2, m3, m4, m5, m6}};
            // A null stream becomes an empty QByteArray, so the publication never receives a null
            // pointer.
            b.publication_.readBackSnippet(id, flag, fact, QByteArray(stream ? stream : ""));
        });
    }

    static void KORDOC_CALL extra(const char *text)
    {
        guard([&](EngineBinding &b) { b.publication_.readBackExtra(QByteArray(text ? text : "")); });
    }

    static void KORDOC_CALL error(const char *message)
    {
        guard([&](EngineBinding &b) { b.reportError(QByteArray(message ? message : "")); });
    }

    template <class F>
    static void guard(F &&body)
    {
        // Before start() has run, no binding is registered and the callback's answer is dropped.
        if (!registered)
            return;
        try {
            body(*registered);
        } catch (const std::exception &e) {
            // Appended straight to errors_ rather than through reportError, so these messages are
            // returned by the current call but never reach the message shower.
            registered->errors_.append(QByteArray("The composer could not take over the engine's answer: ") + e.what());
        } catch (...) {
            registered->errors_.append("The composer could not take over the engine's answer.");
        }
    }
};

EngineBinding::BusyScope::BusyScope(EngineBinding &binding) : binding_(binding)
{
    // The lock comes before busy_ changes, and it is recursive, so a Call made inside a BusyScope
    // on the same thread locks again instead of waiting. Example: a BusyScope around loadSim and
    // readBack takes busy_ from 0 to 1 and emits true; each Call takes it to 2 and back to 1 with
    // no signal; only the scope's end emits false.
    binding_.engine_.lock();
    if (binding_.busy_++ == 0)
        emit binding_.busyChanged(true);
}

EngineBinding::BusyScope::~BusyScope()
{
    // The reverse of the constructor: the count drops and busyChanged(false) is emitted while the
    // lock is still held, then the lock is released.
    if (--binding_.busy_ == 0)
        emit binding_.busyChanged(false);
    binding_.engine_.unlock();
}

// One engine call: busy while it runs, counted.
class EngineBinding::Call {
public:
    // busy_ is constructed before the body runs, so the lock is already held when calls_ is
    // counted.
    explicit Call(EngineBinding &b) : busy_(b) { ++b.calls_; }

private:
    BusyScope busy_;
};

EngineBinding::EngineBinding(Publication &publication, QObject *parent) : QObject(parent), publication_(publication)
{
}

EngineBinding::~EngineBinding()
{
    if (registered == this) {
        setcallbacks(nullptr, nullptr, nullptr, nullptr);
        registered = nullptr;
    }
}

void EngineBinding::start()
{
    // Registered before the first engine call, so any callback that comes during initializesim or
    // setcallbacks is not dropped by guard.
    registered = this;
    Call call(*this);
    initializesim(0, 0, 0, 0);
    setcallbacks(&Callbacks::page, &Callbacks::snippet, &Callbacks::extra, &Callbacks::error);
}

void EngineBinding::reportError(const QByteArray &message)
{
    errors_.append(message);
    // A quiet call still collects the message; quiet_ only keeps the box from opening.
    if (shower_ && !quiet_)
        shower_(message);
}

QString EngineBinding::readable(const QByteArray &message)
{
    // Decoding as UTF-8 turns any invalid byte into U+FFFD. Example: the single byte 0xE9 is not
    // valid UTF-8, so the whole message is read as Windows-1252 instead, where that byte is é.
    const QString utf8 = QString::fromUtf8(message);
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return platform::fromWindows1252(message);
}

void EngineBinding::pushPublication()
{
    initializesim(0, 0, 0, 0);
    // Each fact goes to pushsim as a NUL-terminated byte string. A refusal comes back through the
    // error callback into errors_, which producePdf and saveSim check afterwards.
    publication_.push([](const QByteArray &fact) { pushsim(fact.constData()); });
}

QList<QByteArray> EngineBinding::producePdf(const QByteArray &fileName)
{
    Call call(*this);
    // Cleared first, so the list that is returned holds only this call's messages.
    errors_.clear();
    pushPublication();
    // A fact the engine refused would be missing from the PDF: nothing is
    // written, and the messages say why.
    if (errors_.isEmpty())
        producepdf(fileName.constData());
    return errors_;
}

QList<QByteArray> EngineBinding::producePdfQuietly(const QList<QByteArray> &facts, const QByteArray &fileName)
{
    // Locks engine_ directly instead of through a Call, so busy_ and busyChanged, which the GUI
    // thread uses, are not touched from the preview's thread.
    const std::lock_guard engine(engine_);
    ++calls_;
    errors_.clear();
    const QScopedValueRollback<bool> quiet(quiet_, true);
    initializesim(0, 0, 0, 0);
    for (const QByteArray &fact : facts)
        pushsim(fact.constData());
    // Unlike producePdf, this writes the PDF even when a pushed fact was refused; the refusals are
    // only returned.
    producepdf(fileName.constData());
    return errors_;
}

int EngineBinding::linesPast(double widthInches, double heightInches, const QByteArray &stream)
{
    const std::lock_guard engine(engine_);
    ++calls_;
    const QScopedValueRollback<bool> quiet(quiet_, true);
    // Starts at 0, so a call that writes no count reports that nothing is cut off.
    int32_t lines = 0;
    measuresnippet(0, 0, widthInches, heightInches, stream.constData(), &lines);
    return lines;
}

QList<QByteArray> EngineBinding::saveSim(const QByteArray &fileName)
{
    Call call(*this);
    errors_.clear();
    pushPublication();
    // Saving without a refused fact would lose it from the file.
    if (errors_.isEmpty())
        savesimfile(fileName.constData());
    return errors_;
}

QList<QByteArray> EngineBinding::loadSim(const QByteArray &fileName)
{
    Call call(*this);
    errors_.clear();
    loadsimfile(fileName.constData());
    return errors_;
}

void EngineBinding::readBack()
{
    Call call(*this);
    // All five steps run under one Call, so nothing else reaches the engine in between. The page
    // and snippet callbacks from stepthroughsim land in the read-back that was just begun, and the
    // extras callbacks land after beginReadBackExtras.
    publication_.beginReadBack();
    stepthroughsim();
    publication_.beginReadBackExtras();
    stepthroughsimextras();
    publication_.endReadBack();
}

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
#include "plugins/runner.h"

#include "plugins/hostprotocol.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <unistd.h>

namespace composer {

namespace {

std::chrono::milliseconds &limit()
{
    static std::chrono::milliseconds value{10000};
    return value;
}

// The shortest text that reads back as the same double, with "." whatever
// the locale: the helper gets exactly the composer's inch values.
QString exactNumber(double value)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? QString::fromLatin1(text, end - text) : QStringLiteral("0");
}

// What the helper wrote on its standard output (see host.cpp).
struct Report {
    bool loaded = false;
    bool complete = false;
    QByteArray text;
};

Report readReport(const QByteArray &out)
{
    Report report;
    const QByteArray loaded = pluginhost::loadedLine;
    if (!out.startsWith(loaded))
        return report;
    report.loaded = true;
    const QByteArray rest = out.mid(loaded.size());
    if (rest == pluginhost::nullLine) {
        report.complete = true;
        return report;
    }
    const QByteArray head = pluginhost::textWord;
    const qsizetype lineEnd = rest.indexOf('\n');
    if (!rest.startsWith(head) || lineEnd < 0)
        return report;
    const QByteArray digits = rest.mid(head.size(), lineEnd - head.size());
    qint64 size = 0;
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), size);
    if (error != std::errc() || end != digits.constData() + digits.size() || digits.isEmpty() ||
        rest.size() - lineEnd - 1 != size)
        return report;
    report.text = rest.mid(lineEnd + 1);
    report.complete = true;
    return report;
}

// Asks the helper to end the call: it kills everything the plug-in started
// and exits.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // A helper the plug-in stopped could not hear it.
    if (const qint64 pid = process.processId(); pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGCONT);
}

// A helper that did not go when asked is killed with its process group,
// which it leads, so that what a plug-in started without leaving the group
// goes with it.
void killGroup(QProcess &process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(static_cast<pid_t>(-pid), SIGKILL);
    process.kill();
}

}  // namespace

PluginRunner::PluginRunner(QString helper) : helper_(std::move(helper)) {}

std::chrono::milliseconds PluginRunner::timeLimit()
{
    return limit();
}

void PluginRunner::setTimeLimit(std::chrono::milliseconds value)
{
    limit() = value;
}

PluginRunner::Result PluginRunner::run(const QString &library, const Inches &snippet) const
{
    Result result;
    if (helper_.isEmpty()) {
        result.outcome = Outcome::NoHelper;
        result.reason = QStringLiteral("the helper program kordoc-plugin-host was not found");
        return result;
    }
    QProcess process;
    process.setProgram(helper_);
    process.setArguments({library, interfaceVersion, exactNumber(snippet.x), exactNumber(snippet.y),
                          exactNumber(snippet.width), exactNumber(snippet.height)});
    // The helper's standard input stays an open pipe that is never
    // written: should the composer go, the helper sees it close and ends
    // the call. The plug-in itself reads an empty input.
    // What the plug-in writes is for its author: it goes to the composer's
    // own standard error.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    QByteArray out;
    bool tooLong = false;
    bool timedOut = false;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        out += process.readAllStandardOutput();
        if (out.size() > largestText + 64 && !tooLong) {
            tooLong = true;
            stop(process);
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // The limit is a deadline on the monotonic clock, and the timer that
    // checks it is a precise one: a coarse timer may fire 5 % early.
    QDeadlineTimer deadline;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (!deadline.hasExpired()) {
            timer.start(std::max<qint64>(1, deadline.remainingTime()));
            return;
        }
        timedOut = true;
        stop(process);
        loop.quit();
    });

    process.start();
    if (!process.waitForStarted(10000)) {
        result.outcome = Outcome::NoHelper;
        result.reason = QStringLiteral("the helper program %1 did not start: %2").arg(helper_, process.errorString());
        return result;
    }
    const qint64 helperPid = process.processId();
    deadline.setRemainingTime(limit(), Qt::PreciseTimer);
    timer.start(limit());
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(5000)) {
        killGroup(process);
        process.waitForFinished(1000);
    }
    out += process.readAllStandardOutput();
    // A helper that was killed (by the plug-in, say) could not end what
    // the call started: what is left of its group goes now. A helper that
    // runs the call in a PID namespace of its own leaves nothing, since the
    // kernel ends the namespace with it.
    if (process.exitStatus() == QProcess::CrashExit && helperPid > 0)
        ::kill(static_cast<pid_t>(-helperPid), SIGKILL);

    const Report report = readReport(out);
    const bool crashed = process.exitStatus() == QProcess::CrashExit;
    const int status = process.exitCode();
    // Anything that stopped the helper before the library had loaded (a
    // constructor that crashes or never returns included) is a library that
    // does not load.
    result.outcome = report.loaded ? Outcome::Failed : Outcome::NotLoaded;
    if (timedOut) {
        result.reason = QStringLiteral("did not finish within %1 ms").arg(limit().count());
    } else if (tooLong) {
        result.reason = QStringLiteral("returned a text longer than %1 bytes").arg(largestText);
    } else if (crashed) {
        result.reason = QStringLiteral("crashed");
    } else if (!report.loaded) {
        if (status != pluginhost::notLoaded) {
            result.outcome = Outcome::Failed;
            result.reason = QStringLiteral("the helper program ended with status %1").arg(status);
        } else {
            result.reason = QStringLiteral("the library did not load");
        }
    } else if (status == pluginhost::noExports) {
        result.reason = QStringLiteral("initsimplugin or mainaction is missing");
    } else if (status != pluginhost::ok || !report.complete) {
        result.reason = QStringLiteral("ended during the call (status %1)").arg(status);
    } else {
        result.outcome = Outcome::Text;
        result.text = report.text;
    }
    return result;
}

}  // namespace composer

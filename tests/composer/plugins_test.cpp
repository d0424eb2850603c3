// SPDX-License-Identifier: Apache-2.0
// Plug-in calls through the helper process, against real libraries that
// behave and misbehave in one way each: what the composer gets back, and
// that nothing a plug-in does reaches the composer's own process.
#include "composertest.h"
#include "model/geometry.h"
#include "plugins/runner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>

using composer::Inches;
using composer::PluginRunner;
using Outcome = PluginRunner::Outcome;

Q_DECLARE_METATYPE(PluginRunner::Outcome)

namespace {

QString plugin(const char *name)
{
    return QStringLiteral(KORVEL_TEST_PLUGINS "/") + QString::fromLatin1(name) + QStringLiteral(".so");
}

const Inches snippet{1.25, 2.5, 3.0 / 7.0, 0.1};

// The processes a plug-in left behind, as they recorded themselves.
QList<pid_t> recordedProcesses(const QString &file)
{
    QList<pid_t> processes;
    for (const QByteArray &line : composertest::readBytes(file).split('\n'))
        if (!line.isEmpty())
            processes << static_cast<pid_t>(line.toInt());
    return processes;
}

// Running or a zombie nobody has collected: either way still there.
QList<pid_t> stillThere(const QList<pid_t> &processes)
{
    QList<pid_t> there;
    for (const pid_t pid : processes)
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            there << pid;
    return there;
}

QString numbers(const QList<pid_t> &processes)
{
    QStringList texts;
    for (const pid_t pid : processes)
        texts << QString::number(pid);
    return texts.join(QLatin1Char(' '));
}

}  // namespace

class PluginsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        composertest::writeBytes(dir_.filePath(QStringLiteral("not_a_library.so")),
                                 "This is a text file, not a shared object.\n");
        QCOMPARE(PluginRunner::timeLimit(), std::chrono::milliseconds(10000));
        // Hanging plug-ins are stopped after a second, not ten.
        PluginRunner::setTimeLimit(std::chrono::milliseconds(1000));
    }

    void eachBehaviourGivesItsOutcome_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("text");
        // The values arrive exactly, whatever the locale: 3/7 survives.
        QTest::newRow("good") << plugin("good") << Outcome::Text
                              << QByteArray("good 2.0 1.25 2.5 0.42857142857142855 0.10000000000000001");
        QTest::newRow("pointer left null") << plugin("null_text") << Outcome::Text << QByteArray();
        QTest::newRow("line breaks unchanged") << plugin("lines") << Outcome::Text
                                               << QByteArray("first\nsecond\r\nthird\n");
        QTest::newRow("bytes above 127 unchanged") << plugin("high_bytes") << Outcome::Text
                                                   << QByteArray("caf\xe9 \x80 5");
        // Its own standard output cannot pass for the helper's report.
        QTest::newRow("writes to stdout") << plugin("noisy") << Outcome::Text << QByteArray("quiet");
        QTest::newRow("no initsimplugin") << plugin("only_main") << Outcome::Failed << QByteArray();
        QTest::newRow("SIGSEGV in mainaction") << plugin("crash") << Outcome::Failed << QByteArray();
        QTest::newRow("never returns") << plugin("hang") << Outcome::Failed << QByteArray();
        QTest::newRow("exits in mainaction") << plugin("exits") << Outcome::Failed << QByteArray();
        QTest::newRow("text too long") << plugin("huge_text") << Outcome::Failed << QByteArray();
        QTest::newRow("crashes while loading") << plugin("load_crash") << Outcome::NotLoaded << QByteArray();
        QTest::newRow("not a library") << dir_.filePath(QStringLiteral("not_a_library.so")) << Outcome::NotLoaded
                                       << QByteArray();
        QTest::newRow("missing file") << plugin("no_such_plugin") << Outcome::NotLoaded << QByteArray();
    }

    void eachBehaviourGivesItsOutcome()
    {
        QFETCH(QString, library);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, text);
        const PluginRunner runner(QStringLiteral(KORVEL_PLUGIN_HOST_PATH));
        QElapsedTimer clock;
        clock.start();
        const PluginRunner::Result result = runner.run(library, snippet);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.text, text);
        QVERIFY2(outcome == Outcome::Text || !result.reason.isEmpty(), "a failure says why");
        // Even the plug-in that never returns is given up within the limit.
        QVERIFY(clock.elapsed() < 8000);
    }

    void theReadmeExampleIsAWorkingPlugin()
    {
        // The README shows examples/plugin/box.c, which the build compiles
        // as its reader would.
        const QByteArray readme = composertest::readBytes(QStringLiteral(KORVEL_SOURCE_DIR "/docs/composer.md"));
        const qsizetype start = readme.indexOf("```c\n/* SPDX-License-Identifier: Apache-2.0 */\n/* box.c");
        QVERIFY(start >= 0);
        const qsizetype end = readme.indexOf("```\n", start + 5);
        QCOMPARE(readme.mid(start + 5, end - start - 5),
                 composertest::readBytes(QStringLiteral(KORVEL_SOURCE_DIR "/examples/plugin/box.c")));
        const PluginRunner::Result result =
            PluginRunner(QStringLiteral(KORVEL_PLUGIN_HOST_PATH)).run(plugin("box"), snippet);
        QCOMPARE(result.outcome, Outcome::Text);
        QCOMPARE(result.text, QByteArray("0.43 by 0.10 inches at 1.25, 2.50\n"));
    }

    void onlyMainIsNeverCalled()
    {
        const QString count = dir_.filePath(QStringLiteral("only_main.txt"));
        qputenv("KORVEL_TEST_COUNT_FILE", QFile::encodeName(count));
        const PluginRunner runner(QStringLiteral(KORVEL_PLUGIN_HOST_PATH));
        QCOMPARE(runner.run(plugin("only_main"), snippet).outcome, Outcome::Failed);
        qunsetenv("KORVEL_TEST_COUNT_FILE");
        QVERIFY(!QFile::exists(count));
    }

    void eachRunLoadsAndUnloadsTheLibrary()
    {
        const QString count = dir_.filePath(QStringLiteral("count.txt"));
        qputenv("KORVEL_TEST_COUNT_FILE", QFile::encodeName(count));
        const PluginRunner runner(QStringLiteral(KORVEL_PLUGIN_HOST_PATH));
        for (int i = 0; i < 2; ++i) {
            const PluginRunner::Result result = runner.run(plugin("counting"), snippet);
            QCOMPARE(result.outcome, Outcome::Text);
            QCOMPARE(result.text, QByteArray("counted"));
        }
        qunsetenv("KORVEL_TEST_COUNT_FILE");
        QCOMPARE(composertest::readBytes(count), QByteArray("load\ncall\nunload\nload\ncall\nunload\n"));
    }

    void theApplicationRunsOnWhileAPluginHangs()
    {
        // Windows keep painting: timers and other events are handled while
        // the composer waits for the helper.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(50);
        const PluginRunner runner(QStringLiteral(KORVEL_PLUGIN_HOST_PATH));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(runner.run(plugin("hang"), snippet).outcome, Outcome::Failed);
        // The whole limit, never a little less.
        QVERIFY2(clock.elapsed() >= PluginRunner::timeLimit().count(), qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    }

    // A plug-in that needs nearly all of the ten seconds still gets its
    // text in. Slow: it runs only as its own test (labelled slow).
    void aPluginMayUseTheWholeLimit()
    {
        if (qEnvironmentVariableIsEmpty("KORVEL_SLOW_TESTS"))
            QSKIP("takes ten seconds; run with KORVEL_SLOW_TESTS=1");
        const std::chrono::milliseconds shortened = PluginRunner::timeLimit();
        PluginRunner::setTimeLimit(std::chrono::milliseconds(10000));
        const PluginRunner::Result result =
            PluginRunner(QStringLiteral(KORVEL_PLUGIN_HOST_PATH)).run(plugin("slow"), snippet);
        PluginRunner::setTimeLimit(shortened);
        QVERIFY2(result.reason.isEmpty(), qPrintable(result.reason));
        QCOMPARE(result.outcome, Outcome::Text);
        QCOMPARE(result.text, QByteArray("slow"));
    }

    // Whatever a plug-in starts ends with its call, however the call ends
    // and however the process hides: left running, orphaned, or in a
    // session of its own, deaf to every signal it can ignore.
    void nothingAPluginStartsOutlivesTheCall_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a child, the call returns") << plugin("forks") << Outcome::Text << QByteArray("forked");
        QTest::newRow("an orphan in its own session, the call returns")
            << plugin("orphan") << Outcome::Text << QByteArray("double-forked");
        QTest::newRow("a child in its own session, the call hangs") << plugin("session") << Outcome::Failed
                                                                    << QByteArray();
        QTest::newRow("a child, the call crashes") << plugin("fork_crash") << Outcome::Failed << QByteArray();
    }

    void nothingAPluginStartsOutlivesTheCall()
    {
        QFETCH(QString, library);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, text);
        const QString left = dir_.filePath(QStringLiteral("left-%1.txt").arg(QTest::currentDataTag()));
        qputenv("KORVEL_TEST_COUNT_FILE", QFile::encodeName(left));
        const PluginRunner::Result result = PluginRunner(QStringLiteral(KORVEL_PLUGIN_HOST_PATH)).run(library, snippet);
        qunsetenv("KORVEL_TEST_COUNT_FILE");
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.text, text);
        const QList<pid_t> processes = recordedProcesses(left);
        QCOMPARE(processes.size(), 1);
        // Gone, and collected, by the time the call has ended.
        QCOMPARE(numbers(stillThere(processes)), QString());
    }

    // A plug-in may turn on the helper that watches over it, killing or
    // stopping it: what it started still ends with the call, and the
    // composer has its answer within the limit.
    void aPluginThatKillsOrStopsItsHelper_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("kills it") << plugin("kills_helper");
        QTest::newRow("stops it") << plugin("stops_helper");
    }

    void aPluginThatKillsOrStopsItsHelper()
    {
        QFETCH(QString, library);
        const QString left = dir_.filePath(QStringLiteral("turned-%1.txt").arg(QTest::currentDataTag()));
        qputenv("KORVEL_TEST_COUNT_FILE", QFile::encodeName(left));
        QElapsedTimer clock;
        clock.start();
        const PluginRunner::Result result = PluginRunner(QStringLiteral(KORVEL_PLUGIN_HOST_PATH)).run(library, snippet);
        const qint64 elapsed = clock.elapsed();
        qunsetenv("KORVEL_TEST_COUNT_FILE");
        // Where the helper could shield itself the call simply returns;
        // otherwise it fails, and says why.
        QVERIFY2(result.outcome == Outcome::Text || !result.reason.isEmpty(), qPrintable(result.reason));
        const QList<pid_t> processes = recordedProcesses(left);
        QCOMPARE(processes.size(), 1);
        QVERIFY2(QTest::qWaitFor([&processes] { return stillThere(processes).isEmpty(); }, 2000),
                 qPrintable(numbers(stillThere(processes))));
        QVERIFY2(elapsed < PluginRunner::timeLimit().count() + 3000, qPrintable(QString::number(elapsed)));
    }

    // The composer going away ends the call too: when it dies, and when
    // its end of the helper's input pipe closes.
    void nothingAPluginStartsOutlivesTheComposer_data()
    {
        QTest::addColumn<bool>("composerDies");
        QTest::newRow("the composer dies") << true;
        QTest::newRow("its pipe closes") << false;
    }

    void nothingAPluginStartsOutlivesTheComposer()
    {
        QFETCH(bool, composerDies);
        const QString left = dir_.filePath(QStringLiteral("composer-%1.txt").arg(QTest::currentDataTag()));
        qputenv("KORVEL_TEST_COUNT_FILE", QFile::encodeName(left));
        const QStringList call{plugin("session"), QStringLiteral("2.0"), QStringLiteral("0"), QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("0")};
        QProcess process;
        if (composerDies) {
            // A shell stands in for the composer: it starts the helper and
            // is killed while the call hangs.
            process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), QStringLiteral("\"$@\" & wait"),
                                                                 QStringLiteral("sh"),
                                                                 QStringLiteral(KORVEL_PLUGIN_HOST_PATH)} +
                                                         call);
        } else {
            process.start(QStringLiteral(KORVEL_PLUGIN_HOST_PATH), call);
        }
        qunsetenv("KORVEL_TEST_COUNT_FILE");
        QVERIFY(QTest::qWaitFor([&left] { return !recordedProcesses(left).isEmpty(); }, 10000));
        const QList<pid_t> processes = recordedProcesses(left);
        if (composerDies) {
            process.kill();
        } else {
            process.closeWriteChannel();
        }
        QVERIFY(process.waitForFinished(5000));
        if (!composerDies)
            QCOMPARE(process.exitCode(), 6);
        QVERIFY2(QTest::qWaitFor([&processes] { return stillThere(processes).isEmpty(); }, 5000),
                 qPrintable(numbers(stillThere(processes))));
    }

    void aMissingHelperIsReported_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::newRow("not found") << QString();
        QTest::newRow("not a program") << dir_.filePath(QStringLiteral("no-helper-here"));
    }

    void aMissingHelperIsReported()
    {
        QFETCH(QString, helper);
        const PluginRunner::Result result = PluginRunner(helper).run(plugin("good"), snippet);
        QCOMPARE(result.outcome, Outcome::NoHelper);
        QVERIFY(result.text.isEmpty());
    }

    void theHelperRefusesWrongArguments()
    {
        // A number that does not read is refused before anything is loaded.
        QProcess helper;
        helper.start(QStringLiteral(KORVEL_PLUGIN_HOST_PATH),
                     {plugin("good"), QStringLiteral("2.0"), QStringLiteral("1,5"), QStringLiteral("0"),
                      QStringLiteral("0"), QStringLiteral("0")});
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitCode(), 2);
        QVERIFY(helper.readAllStandardOutput().isEmpty());
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(PluginsTest)
#include "plugins_test.moc"

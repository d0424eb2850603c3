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
        const QByteArray readme = composertest::readBytes(QStringLiteral(KORVEL_SOURCE_DIR "/README.md"));
        const qsizetype start = readme.indexOf("```c\n/* box.c");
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

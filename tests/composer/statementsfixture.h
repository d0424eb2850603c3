// SPDX-License-Identifier: Apache-2.0
// What the statements dialog's tests share: a program folder of their own
// with its lists, its plug-ins and the helper that runs them, a folder to
// work in, a parent window for the kept dialog, and the ways a test fills
// in a tab.
#pragma once

#include "composertest.h"
#include "model/geometry.h"
#include "platform/datafolders.h"
#include "platform/modal.h"
#include "plugins/runner.h"
#include "statements/statementfields.h"
#include "statements/statementsdialog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using Fill = std::function<void(StatementsDialog &)>;
Q_DECLARE_METATYPE(Fill)

namespace statementstest {

using composertest::child;

// A field of a tab's border box: 0 to 3 for X, Y, Width and Height.
inline QLineEdit *boxField(StatementsDialog &dialog, const char *box, int index)
{
    return child<BorderBoxFields>(&dialog, box)->field(index);
}

inline void setBox(StatementsDialog &dialog, const char *box, const char *x, const char *y, const char *width,
                   const char *height)
{
    child<BorderBoxFields>(&dialog, box)->setTexts({QString::fromLatin1(x), QString::fromLatin1(y),
                                                    QString::fromLatin1(width), QString::fromLatin1(height)});
}

// Selects the plug-in of that file name in the Plugins tab's list, as a
// click does.
inline bool selectPlugin(StatementsDialog &dialog, const QString &name)
{
    auto *list = child<QListWidget>(&dialog, "pluginList");
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    if (found.size() != 1)
        return false;
    list->setCurrentItem(found.first());
    return true;
}

// A snippet away from the page's corner: a statement's box is typed from the
// page's corner and written from the snippet's place.
const composer::Inches snippet{1.5, 2.25, 3.0, 0.5};
const QString annotationWarning = QStringLiteral("Border box values were not given correctly\nDefaults assumed!");
const QString loadMessage = QStringLiteral("Could not load the plugin:\n");
const QString exportsMessage =
    QStringLiteral("Could not find 2 required exports\n(initsimplugin and mainaction)\nin plugin: \n");

}  // namespace statementstest

class StatementsFixture {
protected:
    // Run once, from initTestCase.
    void setUpFolders()
    {
        QVERIFY2(composertest::localeAsExpected(), "the comma locale is not installed");
        QVERIFY(dir_.isValid());
        composertest::useSeams(dir_);
        composer::PluginRunner::setTimeLimit(std::chrono::milliseconds(1000));
        // A program folder of the test's own: its lists, its plug-ins and the
        // helper that runs them.
        program_ = dir_.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(program_ + QStringLiteral("/plugins")));
        composertest::writeBytes(program_ + QStringLiteral("/boilerpdf.txt"), "pdf(\" 1 0 0 rg \") red\r\n"
                                                                              "Plain \x93quoted\x94 line\r\n"
                                                                              "pdf(\" 0 0 1 rg \") blue\r\n");
        composertest::writeBytes(program_ + QStringLiteral("/borders.txt"),
                                 "/Border [0 0 1];Thin\r\n/Border [0 0 3];Thick; really\r\n\r\n/Border [0 0 0]\r\n");
        for (const char *name : {"good", "only_main", "lines", "crash", "null_text", "high_bytes"})
            QVERIFY(QFile::link(QStringLiteral(KORVEL_TEST_PLUGINS "/%1.so").arg(QLatin1String(name)),
                                program_ + QStringLiteral("/plugins/%1.so").arg(QLatin1String(name))));
        composertest::writeBytes(program_ + QStringLiteral("/plugins/not_a_library.so"), "just text\n");
        composertest::writeBytes(program_ + QStringLiteral("/plugins/readme.txt"), "not listed\n");
        QVERIFY(QFile::link(QStringLiteral(KORVEL_PLUGIN_HOST_PATH), program_ + QStringLiteral("/kordoc-plugin-host")));
        platform::DataFolders::setProgramFolder(program_);
        work_ = dir_.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work_));
    }

    // Before each test: the seams reset, the test's program folder, a new
    // parent window.
    void startTest()
    {
        composertest::resetSeams();
        platform::DataFolders::setProgramFolder(program_);
        parent_ = std::make_unique<QWidget>();
    }

    // After each test: the kept dialog goes with its parent window, and no
    // dialog a test expected is left unanswered.
    void endTest()
    {
        parent_.reset();
        QVERIFY(!StatementsDialog::kept());
        QCOMPARE(platform::unansweredModals(), 0);
    }

    QTemporaryDir dir_;
    QString program_;
    QString work_;
    std::unique_ptr<QWidget> parent_;
};

// SPDX-License-Identifier: Apache-2.0
// What the stream editor's tests share: a workspace as the program makes it,
// in a folder of the test's own and with one page, and the ways a user
// reaches the editor from a snippet window on that page.
#pragma once

#include "commands/document.h"
#include "composertest.h"
#include "editor/streameditor.h"
#include "model/publication.h"
#include "platform/keystate.h"
#include "platform/modal.h"
#include "workspace/pagearea.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/snippetframe.h"
#include "workspace/workspace.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

class EditorFixture {
protected:
    // The workspace on a fresh folder, with one page; false when its window
    // did not show.
    bool openWorkspace()
    {
        composertest::resetSeams();
        platform::KeyState::instance().clear();
        QFile::remove(dir_.filePath(QStringLiteral("settings.ini")));
        folder_ = std::make_unique<QTemporaryDir>();
        QSettings settings(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/initdir"), folder_->path());
        settings.sync();
        workspace_ = std::make_unique<Workspace>();
        workspace_->resize(1200, 800);
        workspace_->show();
        if (!QTest::qWaitForWindowExposed(workspace_.get()))
            return false;
        QTest::mouseClick(composertest::child<QPushButton>(workspace_.get(), "AddPageBtn"), Qt::LeftButton);
        return true;
    }

    // Whatever a test left behind closes without questions, and no dialog
    // a test expected is left unanswered.
    void closeWorkspace()
    {
        editor()->textArea()->document()->setModified(false);
        workspace_->document().markSaved();
        workspace_.reset();
        QCOMPARE(platform::unansweredModals(), 0);
    }

    composer::Publication &publication() { return workspace_->publication(); }
    StreamEditor *editor() { return workspace_->editor(); }

    // A new snippet on the current page with the stream given.
    composer::SnippetUse *snippet(const QByteArray &stream, QPoint at = QPoint(20, 20))
    {
        auto *pages = composertest::child<PageTabs>(workspace_.get(), "pages");
        const auto *tab = static_cast<PageTab *>(pages->widget(publication().currentPageIndex()));
        return workspace_->document().dropFile(
            stream, composer::inchesOf(QRect(at, composer::droppedSnippetSize), tab->scale()));
    }

    SnippetFrame *frame(composer::SnippetUse *use)
    {
        SnippetFrame *f = workspace_->pageArea().frameOf(use);
        if (!f)
            qFatal("no window for the snippet");
        return f;
    }

    // The user double-clicks the snippet's frame.
    void openEditor(composer::SnippetUse *use)
    {
        QTest::mouseDClick(frame(use), Qt::LeftButton);
    }

    QTemporaryDir dir_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<Workspace> workspace_;
};

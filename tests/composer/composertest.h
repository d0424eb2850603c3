// SPDX-License-Identifier: Apache-2.0
// Shared by the composer's tests: the seams switched to test mode, settings
// in a temporary file, and the real PDF readers.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <sys/resource.h>

class QMimeData;
class QWidget;
class Workspace;

namespace composertest {

// The object of that name inside parent; the test ends when there is none.
template <class T>
T *child(QObject *parent, const char *name)
{
    T *object = parent->findChild<T *>(QString::fromLatin1(name));
    if (!object)
        qFatal("no object named %s", name);
    return object;
}

// The texts of the message boxes shown since the seams were last reset.
QStringList shownTexts();

// Every message box, file dialog, own dialog and desktop call answered by
// the test; settings kept in an INI file inside dir.
void useSeams(const QTemporaryDir &dir);
// Forgets queued answers and what was shown.
void resetSeams();
// A settings file in dir that starts the workspace in folder, and nothing
// else.
void startIn(const QTemporaryDir &dir, const QString &folder);

// A workspace as the program makes it, started in folder and shown (of
// the given size, if any), with the seams reset; null when it did not
// appear.
std::unique_ptr<Workspace> showWorkspace(const QTemporaryDir &dir, const QString &folder, QSize size = {});
// Closes it without the quit question.
void closeWorkspace(std::unique_ptr<Workspace> &workspace);

// A drag of data entering target at a point of its own and dropped there,
// as the mouse does it: whether target took the drag.
bool dragAndDrop(QWidget *target, const QMimeData *data, QPoint at);

// The PDF readers people use (qpdf, poppler, MuPDF, Ghostscript, pdf.js)
// must all accept the file: an empty text when they do, otherwise what
// they said, a "reader: complaint" line each.
QString pdfReadersComplaint(const QString &path);
QString pdfText(const QString &path);

QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);

// Whether the C library formats numbers with a decimal comma now: the
// second run of a suite under a comma locale must really be under one.
bool commaLocale();
// Fails the test when KORDOC_EXPECT_COMMA_LOCALE is set but the comma
// locale did not take effect (it is not installed).
bool localeAsExpected();

// While it lives, no file this process writes may grow beyond a size, as
// on a full disk: writes beyond it fail (the signal that would end the
// process is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// What a suite of workspace tests shares: the seams and settings in a
// folder of its own for the whole suite, and for each test a workspace as
// the program makes it, shown (of the size given, if any) and started in a
// fresh folder (or in the suite's folder), closed without questions after
// the test. A suite that needs more before or after calls these from its
// own.
class WorkspaceSuite : public QObject {
    Q_OBJECT

protected:
    explicit WorkspaceSuite(QSize size = {}, bool freshFolder = true);
    ~WorkspaceSuite() override;

protected slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    // What a test's fresh folder holds before the workspace starts in it.
    virtual void fillFolder(const QString &folder) { Q_UNUSED(folder); }

    QTemporaryDir dir_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<Workspace> workspace_;

private:
    QSize size_;
    bool freshFolder_;
};

}  // namespace composertest

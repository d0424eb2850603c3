// SPDX-License-Identifier: Apache-2.0
// The preview's private folders, and that none outlives its composer. A
// folder is named after the process that made it (korvel-preview-PID-XXXXXX),
// so that a composer starting up can tell the folders of composers that are
// gone (ended by a signal it could not catch, or crashed) from those of
// composers still running, and remove them: a page's PDF of a photo book
// runs to hundreds of megabytes, in memory.
//
// SIGTERM, SIGINT and SIGHUP end the composer as they would anyway, but
// first remove the folders registered here: the handler does only what is
// safe inside a signal handler (unlink and rmdir of names made beforehand).
#pragma once

#include <QString>
#include <QStringList>

namespace composer {

// The pattern QTemporaryDir makes a preview folder from, in base.
QString previewFolderTemplate(const QString &base);

// Removes, in base, the preview folders of composers no longer running
// (their process is gone), with the files in them, and empty folders of
// the old naming, which did not say whose they were. Only folders of this
// user, and only plain files and links in them. Returns how many went.
int removeLeftoverPreviewFolders(const QString &base);

// The folder (and the files the preview writes in it) are removed when the
// process is ended by SIGTERM, SIGINT or SIGHUP; forgetSignalCleanup stops
// that once the folder goes the ordinary way.
void cleanUpOnSignals(const QString &folder, const QStringList &filesInside);
void forgetSignalCleanup(const QString &folder);

}  // namespace composer

// SPDX-License-Identifier: Apache-2.0
#include "platform/modal.h"

#include <QDialog>
#include <QQueue>

namespace platform {

namespace {

struct Seam {
    bool testMode = false;
    QQueue<std::function<void(QDialog &)>> handlers;
    int unanswered = 0;
};

Seam &seam()
{
    static Seam instance;
    return instance;
}

}  // namespace

int runModal(QDialog &dialog)
{
    Seam &s = seam();
    if (!s.testMode)
        return dialog.exec();
    // With no handler waiting, the dialog is rejected and counted, so a test can detect an answer
    // it forgot.
    if (s.handlers.isEmpty()) {
        ++s.unanswered;
        return QDialog::Rejected;
    }
    // Presetting Rejected means a handler that neither accepts nor rejects yields Rejected, and no
    // result left from an earlier run of the dialog leaks through.
    dialog.setResult(QDialog::Rejected);
    const auto handler = s.handlers.dequeue();
    handler(dialog);
    return dialog.result();
}

void setModalTestMode(bool on)
{
    seam().testMode = on;
}

void queueModalHandler(std::function<void(QDialog &)> handler)
{
    seam().handlers.enqueue(std::move(handler));
}

int unansweredModals()
{
    return seam().unanswered;
}

void clearModalHandlers()
{
    seam().handlers.clear();
    // This resets the count but leaves test mode as it was.
    seam().unanswered = 0;
}

}  // namespace platform

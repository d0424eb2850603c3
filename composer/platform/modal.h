// SPDX-License-Identifier: Apache-2.0
// The composer's own modal dialogs run through here. Tests queue what the
// user does in the next dialog (fill its fields, press its buttons) instead
// of leaving a real dialog waiting.
#pragma once

#include <functional>

class QDialog;

namespace platform {

// Runs the dialog modally and returns its result (QDialog::Accepted or
// Rejected). In test mode the next queued handler acts on the dialog
// instead; without one the dialog is rejected, as if closed.
int runModal(QDialog &dialog);

void setModalTestMode(bool on);
void queueModalHandler(std::function<void(QDialog &)> handler);
// Dialogs that found no handler waiting (a test forgot an answer).
int unansweredModals();
void clearModalHandlers();

}  // namespace platform

// SPDX-License-Identifier: Apache-2.0
// Where the stream editor gets the PDF statements it inserts: one round of
// the statements dialog, shown modally for the snippet being edited. The
// result is the text to insert at the caret when the user pressed Apply (an
// empty text inserts nothing), or nothing when the dialog was closed any
// other way, which ends the editor's insert loop.
#pragma once

#include "model/geometry.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace composer {

using StatementSource = std::function<std::optional<QString>(QWidget *parent, const Inches &snippet)>;

}  // namespace composer

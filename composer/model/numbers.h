// SPDX-License-Identifier: Apache-2.0
// Numbers as the composer writes and reads them: fixed decimals with a "."
// whatever the locale, the last decimal rounded half away from zero on the
// value's exact decimal expansion, and never "-0.0". Reading accepts the
// same notation and nothing that is not a finite number.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace composer {

// "%0.2f" is fixed(v, 2); "%02.1f" and "%0.1f" are fixed(v, 1). A value that
// is not a number gives "NAN", an infinite one "INF" or "-INF".
QByteArray fixedBytes(double value, int decimals);
QString fixed(double value, int decimals);

// The shortest decimal text that reads back as the same double ("0.966",
// "8.5", "1e-07"), with "." whatever the locale and no "-0". For values
// handed over by the engine that the user did not change: written this way
// they come back exactly as they were read.
QByteArray shortestBytes(double value);

// A decimal number with "." as its point (an exponent is allowed), blanks
// around it ignored. Nothing when the text is not such a number or is not
// finite, so "NAN" and "INF" count as not converting.
std::optional<double> toNumber(QStringView text);
// A whole number in decimal, blanks around it ignored.
std::optional<int> toInteger(QStringView text);

// v rounded to the nearest integer, ties to even, kept within int's range.
int roundEven(double value);

}  // namespace composer

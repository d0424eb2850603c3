// SPDX-License-Identifier: Apache-2.0
#include "platform/encoding.h"

#include <QHash>

namespace platform {

namespace {

// 0x80..0x9F. The five bytes Windows-1252 leaves undefined map to the
// control characters of the same value, so they too come back unchanged.
constexpr char16_t high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Built once, on first use, as the inverse of high: each code point listed there maps back to its
// byte 0x80 plus its index. The five control characters listed as themselves map back to their own
// bytes too.
const QHash<char16_t, char> &reverse()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            t.insert(high[i], static_cast<char>(0x80 + i));
        return t;
    }();
    return table;
}

}  // namespace

// Each byte becomes exactly one UTF-16 unit, so the text is as long as the input. Bytes below 0x80
// and from 0xA0 up keep their value as the code point: 0xE9 becomes U+00E9.
QString fromWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return text;
}

std::optional<QByteArray> toWindows1252(const QString &text, QString *refused)
{
    // Each accepted unit writes exactly one byte, and a refusal returns at once, so the buffer is
    // exactly full when the loop completes.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // ASCII and the range 0xA0..0xFF are identical in both encodings; only 0x80..0x9F need the
        // table.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *out++ = static_cast<char>(u);
            continue;
        }
        // A code point from 0x80 to 0x9F reaches this lookup too, and succeeds only where high
        // lists it as itself.
        const auto it = reverse().constFind(u);
        if (it != reverse().cend()) {
            *out++ = *it;
            continue;
        }
        if (refused) {
            // A character beyond the Basic Multilingual Plane takes two UTF-16 units. Reporting
            // both keeps it whole for describeCharacter, while a lone surrogate is reported by
            // itself.
            const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            *refused = text.mid(i, pair ? 2 : 1);
        }
        return std::nullopt;
    }
    return bytes;
}

QString describeCharacter(const QString &character)
{
    // toUcs4 joins a surrogate pair into one code point, and an empty text counts as 0. For "é",
    // 0xE9 is padded to "00E9"; for "€", 0x20AC gives "20AC".
    const uint code = character.isEmpty() ? 0 : character.toUcs4().value(0);
    return QStringLiteral("The character \u201C%1\u201D (U+%2)")
        .arg(character, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

}  // namespace platform

// SPDX-License-Identifier: Apache-2.0
#include "platform/settings.h"

#include <QHash>

namespace platform {

namespace {

// Empty means the platform's native store for the organisation and application; otherwise this
// names an INI file.
QString &fileOverride()
{
    static QString path;
    return path;
}

// The values this program read or stored, by name, as text.
QHash<QString, QString> &known()
{
    static QHash<QString, QString> values;
    return values;
}

// One conversion serves reads and writes, so a value read and the same value written compare equal
// as text: true gives "true", 5 gives "5".
QString textOf(const QVariant &value)
{
    return value.toString();
}

}  // namespace

std::unique_ptr<QSettings> Settings::open()
{
    std::unique_ptr<QSettings> settings;
    if (fileOverride().isEmpty())
        settings = std::make_unique<QSettings>(QStringLiteral("Vantrel Software"), QStringLiteral("Korvel Composer"));
    else
        settings = std::make_unique<QSettings>(fileOverride(), QSettings::IniFormat);
    // Every name passed to the read and write functions is relative to this group.
    settings->beginGroup(QStringLiteral("Settings"));
    return settings;
}

void Settings::useFile(const QString &path)
{
    fileOverride() = path;
    // Remembered values belong to the earlier file; keeping them could skip a write the new file
    // needs.
    known().clear();
}

std::optional<bool> Settings::readBool(QSettings &settings, const QString &name)
{
    const QVariant value = settings.value(name);
    if (!value.isValid())
        return std::nullopt;
    // Accepts "true", "false", "1" or "0" in any case, with surrounding blanks. Anything else,
    // such as "yes", gives nullopt and is not remembered, so that stored text stays as it is.
    const QString text = value.toString().trimmed().toLower();
    std::optional<bool> read;
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        read = true;
    else if (text == QLatin1String("false") || text == QLatin1String("0"))
        read = false;
    if (read)
        known().insert(name, textOf(*read));
    return read;
}

std::optional<int> Settings::readInt(QSettings &settings, const QString &name)
{
    const QVariant value = settings.value(name);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // "  42 " reads as 42; "4.2" or an empty text fails and is not remembered.
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    known().insert(name, textOf(number));
    return number;
}

std::optional<QString> Settings::readText(QSettings &settings, const QString &name)
{
    const QVariant value = settings.value(name);
    if (!value.isValid())
        return std::nullopt;
    // The text is remembered exactly as stored, even if a caller later rejects it.
    known().insert(name, value.toString());
    return value.toString();
}

bool Settings::readBool(QSettings &settings, const QString &name, bool fallback)
{
    // The fallback is remembered as well. For example, a stored "maybe" with fallback false
    // remembers "false", so a later write(false) is skipped and "maybe" stays in the file.
    const bool used = readBool(settings, name).value_or(fallback);
    known().insert(name, textOf(used));
    return used;
}

QString Settings::readText(QSettings &settings, const QString &name, const QString &fallback,
                           const std::function<bool(const QString &)> &valid)
{
    std::optional<QString> read = readText(settings, name);
    // valid sees the stored text. A rejected text was already remembered by the read above; the
    // next step overwrites that with the fallback.
    if (!read || (valid && !valid(*read)))
        read = fallback;
    known().insert(name, *read);
    return *read;
}

void Settings::write(QSettings &settings, const QString &name, const QVariant &value)
{
    const QString text = textOf(value);
    // The write is skipped only when the text equals what was read or last stored under this name;
    // a name never read is always written.
    if (const auto was = known().constFind(name); was != known().cend() && *was == text)
        return;
    settings.setValue(name, value);
    known().insert(name, text);
}

}  // namespace platform

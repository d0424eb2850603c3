// SPDX-License-Identifier: Apache-2.0
#include "platform/settings.h"

namespace platform {

namespace {

QString &fileOverride()
{
    static QString path;
    return path;
}

}  // namespace

std::unique_ptr<QSettings> Settings::open()
{
    std::unique_ptr<QSettings> settings;
    if (fileOverride().isEmpty())
        settings = std::make_unique<QSettings>(QStringLiteral("Vantrel Software"), QStringLiteral("Korvel Composer"));
    else
        settings = std::make_unique<QSettings>(fileOverride(), QSettings::IniFormat);
    settings->beginGroup(QStringLiteral("Settings"));
    return settings;
}

void Settings::useFile(const QString &path)
{
    fileOverride() = path;
}

std::optional<bool> Settings::readBool(QSettings &settings, const QString &name)
{
    const QVariant value = settings.value(name);
    if (!value.isValid())
        return std::nullopt;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<int> Settings::readInt(QSettings &settings, const QString &name)
{
    const QVariant value = settings.value(name);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<QString> Settings::readText(QSettings &settings, const QString &name)
{
    const QVariant value = settings.value(name);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

}  // namespace platform

// SPDX-License-Identifier: Apache-2.0
#include "workspace/guides.h"

#include "model/numbers.h"
#include "platform/settings.h"

#include <QFileInfo>
#include <QUrl>

#include <cmath>

using composer::SnapLine;

namespace {

// The settings group that holds one key per sim file, each key's value being that file's guides as
// text.
const QString group = QStringLiteral("Guides");

// A settings key for a file: its whole path, with nothing in it that the
// settings would read as a group.
QString keyOf(const QString &file)
{
    // Percent-encoding turns each '/' into an escape, so a path does not become nested groups; the
    // absolute path makes a relative name and a full name of one file share a key.
    return QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath()));
}

}  // namespace

QString Guides::text(const std::vector<SnapLine> &lines)
{
    QStringList parts;
    // Each line becomes its axis letter and its shortest number: a vertical at 1.25 and a
    // horizontal at 9.5 give "v1.25 h9.5".
    for (const SnapLine &line : lines)
        parts << (line.axis == SnapLine::Axis::Vertical ? QStringLiteral("v") : QStringLiteral("h")) +
                     QString::fromLatin1(composer::shortestBytes(line.at));
    return parts.join(u' ');
}

std::vector<SnapLine> Guides::parse(const QString &text)
{
    std::vector<SnapLine> lines;
    // SkipEmptyParts makes every part at least one character long, so part.at(0) always exists.
    for (const QString &part : text.split(u' ', Qt::SkipEmptyParts)) {
        // Only kept lines count toward most; skipped parts do not.
        if (static_cast<int>(lines.size()) >= most)
            break;
        // Lowered, so "V2" reads as a vertical at 2.
        const QChar kind = part.at(0).toLower();
        const std::optional<double> at = composer::toNumber(QStringView(part).mid(1));
        // Far off the paper a guide is of no use: such a value is not one
        // the rulers gave.
        if (!at || std::fabs(*at) > 1e5 || (kind != u'v' && kind != u'h'))
            continue;
        lines.push_back(SnapLine{kind == u'v' ? SnapLine::Axis::Vertical : SnapLine::Axis::Horizontal, *at});
    }
    return lines;
}

void Guides::show(std::vector<SnapLine> lines)
{
    // Equal lines emit nothing, so showing the same guides again repaints no page.
    if (lines == lines_)
        return;
    lines_ = std::move(lines);
    emit changed();
}

void Guides::add(const SnapLine &line)
{
    if (static_cast<int>(lines_.size()) >= most || !std::isfinite(line.at))
        return;
    std::vector<SnapLine> lines = lines_;
    lines.push_back(line);
    show(std::move(lines));
    store();
}

void Guides::replace(int index, const SnapLine &line)
{
    if (index < 0 || index >= static_cast<int>(lines_.size()) || !std::isfinite(line.at))
        return;
    std::vector<SnapLine> lines = lines_;
    lines[static_cast<std::size_t>(index)] = line;
    show(std::move(lines));
    store();
}

void Guides::removeAt(int index)
{
    if (index < 0 || index >= static_cast<int>(lines_.size()))
        return;
    std::vector<SnapLine> lines = lines_;
    lines.erase(lines.begin() + index);
    show(std::move(lines));
    store();
}

void Guides::clear()
{
    show({});
    store();
}

void Guides::opened(const QString &simFile)
{
    file_ = simFile;
    auto settings = platform::Settings::open();
    settings->beginGroup(group);
    // A file with no key reads as empty text and shows no guides; nothing is stored here.
    show(parse(settings->value(keyOf(simFile)).toString()));
}

void Guides::saved(const QString &simFile)
{
    file_ = simFile;
    store();
}

void Guides::forget()
{
    // Without a file, later changes are not stored until saved names one; the old file's key
    // stays.
    file_.clear();
    show({});
}

void Guides::store()
{
    if (file_.isEmpty())
        return;
    auto settings = platform::Settings::open();
    settings->beginGroup(group);
    // An empty list removes the key rather than storing empty text.
    if (lines_.empty())
        settings->remove(keyOf(file_));
    else
        settings->setValue(keyOf(file_), text(lines_));
}

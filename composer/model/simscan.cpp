// SPDX-License-Identifier: Apache-2.0
#include "model/simscan.h"

#include <cctype>
#include <cstdio>
#include <memory>

namespace composer {

namespace {

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

bool pageLineHasExtras(const QByteArray &line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (!line.mid(i).startsWith("apage"))
        return false;
    // Outside its strings an apage fact holds no other names than its
    // attributes', so a crop or ex name is one of them.
    bool inString = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (!isNameChar(c) || (i > 0 && isNameChar(line[i - 1])))
            continue;
        qsizetype end = i;
        while (end < line.size() && isNameChar(line[end]))
            ++end;
        const QByteArray name = line.mid(i, end - i);
        if (name == "crop" || name == "ex")
            return true;
        i = end - 1;
    }
    return false;
}

bool simHasPageExtras(const QByteArray &fileName)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(fileName.constData(), "rb"), &std::fclose);
    if (!file)
        return false;
    // Lines are read in pieces, so a sim of any line length is scanned in
    // bounded memory; only a piece that starts a line can start a fact.
    QByteArray line;
    char buffer[1 << 16];
    bool lineStart = true;
    while (std::fgets(buffer, sizeof buffer, file.get())) {
        const QByteArray piece(buffer);
        if (lineStart)
            line = piece;
        else if (!line.isEmpty() && line.size() < (1 << 20))
            line += piece;
        lineStart = piece.endsWith('\n');
        if (lineStart && pageLineHasExtras(line))
            return true;
    }
    return !lineStart && pageLineHasExtras(line);
}

}  // namespace composer

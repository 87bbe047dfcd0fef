/*
 * Lays out plain-text tables for a fixed-width console. Each column is as wide as its widest
 * heading or cell, measured in screen columns rather than characters. The first line holds the
 * headings, the second a rule of dashes, then one line per row, with columns separated by two
 * spaces.
 */
#include "cli/TextTable.h"

#include <QStringView>
#include <algorithm>

namespace {

// Code points in the listed ranges take two screen columns; all others take one.
bool IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x20000 && c <= 0x3FFFD);
}

QString Padded(const QString &text, int width, bool right)
{
    // Text already at or wider than the column gets no fill and is never cut.
    const QString fill(std::max(0, width - DisplayWidth(text)), QLatin1Char(' '));
    return right ? fill + text : text + fill;
}

}

int DisplayWidth(const QString &text)
{
    int width = 0;
    // Converting to UCS-4 counts a surrogate pair as one character, not two.
    for (const char32_t c : QStringView(text).toUcs4())
        width += IsWide(c) ? 2 : 1;
    return width;
}

QString FormatTable(const QStringList &headings, const QList<QStringList> &rows, const QList<int> &rightAligned)
{
    QList<int> widths;
    for (const QString &heading : headings)
        widths << DisplayWidth(heading);
    // Cells beyond the number of headings are not measured, and they are not printed either.
    for (const QStringList &row : rows)
        for (int i = 0; i < std::min(int(row.size()), int(widths.size())); ++i)
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));

    auto line = [&](auto cell) {
        QString text;
        for (int i = 0; i < widths.size(); ++i) {
            if (i > 0)
                text += QStringLiteral("  ");
            text += cell(i);
        }
        // No blanks at the end of a line.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text + QLatin1Char('\n');
    };
    QString table = line([&](int i) { return Padded(headings[i], widths[i], rightAligned.contains(i)); });
    // The rule is as wide as each column, in dashes.
    table += line([&](int i) { return QString(widths[i], QLatin1Char('-')); });
    for (const QStringList &row : rows)
        table += line([&](int i) { return Padded(row.value(i), widths[i], rightAligned.contains(i)); });
    return table;
}

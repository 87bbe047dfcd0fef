#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Columns as a terminal shows them: a heading line, a rule of dashes, one line per row, two
// blanks between columns. Chinese characters take two cells. Columns named in `rightAligned`
// (by index) are aligned right, the others left.
QString FormatTable(const QStringList &headings, const QList<QStringList> &rows, const QList<int> &rightAligned = {});

// Terminal cells the text takes.
int DisplayWidth(const QString &text);

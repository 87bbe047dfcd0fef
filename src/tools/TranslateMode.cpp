/*
 * IsTranslateMode picks the mode and the venue file out of the arguments; PrintTranslation then
 * reads the statement from standard input and writes its SQLite form to standard output.
 */
#include "tools/TranslateMode.h"

#include <QFile>
#include <cstdio>
#include <stdexcept>

bool IsTranslateMode(const QStringList &arguments, QString *database)
{
    if (!arguments.contains(QLatin1String("--translate")))
        return false;
    // Any "--translate" anywhere commits to this mode, so only the exact form "--translate --db
    // FILE" passes and a misplaced flag gets the usage error.
    if (arguments.size() != 4 || arguments[1] != QLatin1String("--translate") || arguments[2] != QLatin1String("--db"))
        throw std::runtime_error("usage: salesdocs-floorsql --translate --db FILE <statement.sql");
    *database = arguments[3];
    return true;
}

void PrintTranslation(const SqliteColumns &columns)
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw std::runtime_error("cannot read standard input");
    QByteArray statement = input.readAll();
    // A file ends its last line with a break that is no part of the statement.
    if (statement.endsWith('\n'))
        statement.chop(statement.endsWith("\r\n") ? 2 : 1);
    const QByteArray translated = TranslateToSqlite(QString::fromUtf8(statement), columns).toUtf8();
    std::fwrite(translated.constData(), 1, size_t(translated.size()), stdout);
    std::fputc('\n', stdout);
}

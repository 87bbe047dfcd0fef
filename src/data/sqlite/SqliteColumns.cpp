/*
 * Collects what the dialect rewrite knows of a file's columns. Add applies SQLite's affinity rules
 * to a declared type, and a name stays text or number only while every table having it agrees. A
 * date declaration in any table marks the name as a date. AddIndexed records lower-cased
 * table.column pairs.
 */
#include "data/sqlite/SqliteDialect.h"

#include "data/ValueConversion.h"

void SqliteColumns::AddIndexed(const QString &table, const QString &column)
{
    indexed.insert(table.toLower() + QLatin1Char('.') + column.toLower());
}

void SqliteColumns::Add(const QString &name, const QString &declaredType)
{
    // SQLite's rules for a column's affinity, in their order.
    const QString type = declaredType.toUpper();
    const bool text = !type.contains(QLatin1String("INT"))
                      && (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")));
    const bool blob = !type.contains(QLatin1String("INT")) && !text && (type.isEmpty() || type.contains(QLatin1String("BLOB")));
    const bool date = ClassifyDeclaredType(declaredType) == ColumnKind::DateTime;
    const bool number = !text && !blob && !date;

    const QString key = name.toLower();
    if (date)
        dates.insert(key);
    // The first sighting sets the flags; later sightings can only remove them.
    if (!all.contains(key)) {
        all.insert(key);
        if (text)
            texts.insert(key);
        if (number)
            numbers.insert(key);
        return;
    }
    if (!text)
        texts.remove(key);
    if (!number)
        numbers.remove(key);
}

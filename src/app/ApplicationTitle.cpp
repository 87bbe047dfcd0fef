/*
 * Derives the program title from the executable's file name alone.
 */
#include "app/ApplicationTitle.h"

#include <QFileInfo>

QString ApplicationTitleFromPath(const QString &programPath)
{
    QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // A leading dot, as in ".salesdocs", leaves an empty title.
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

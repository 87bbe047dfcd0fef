#pragma once
// How many of this process's file descriptors are open on a file: a connection that is closed
// must have let go of its database file (and of its journal).
#include <QDir>
#include <QFileInfo>
#include <QString>

inline int OpenDescriptorsOn(const QString &file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &entry : descriptors.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (!target.isEmpty() && entry.symLinkTarget() == target)
            ++count;
    }
    return count;
}

/*
 * Linux implementation: a file is exposed when its mode grants others read, and chmod o-r removes
 * that.
 */
#include "cli/ConnectionFileAccess.h"

#include <QFile>

bool OthersMayRead(const QString &path)
{
    return QFile::permissions(path) & QFileDevice::ReadOther;
}

QString ExposedConnectionFileWarning(const QString &path)
{
    return QStringLiteral("警告: 连接文件 %1 其他用户也可读取，其中的密码可能泄露；请执行 chmod o-r %1").arg(path);
}

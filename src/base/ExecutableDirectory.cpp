/*
 * Finds the executable's directory. It uses Qt's answer once the application object exists. Before
 * that, it reads the path that /proc/self/exe links to and returns its parent, throwing Exception
 * if the link cannot be read.
 */
#include "base/ExecutableDirectory.h"

#include "base/Exception.h"

#include <QCoreApplication>
#include <QFile>

#include <filesystem>
#include <system_error>

QString ExecutableDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // The error_code overload of read_symlink reports the failure here instead of throwing.
    if (error)
        throw Exception(QStringLiteral("找不到程序所在的目录: %1")
                            .arg(QString::fromStdString(error.message())));
    return QFile::decodeName(executable.parent_path().c_str());
}

/*
 * Windows form of ExecutableDirectory. It uses Qt's answer once the application object exists.
 * Otherwise it asks for the running executable's module path and cuts it at its last separator.
 */
#include "base/ExecutableDirectory.h"

#include "base/Exception.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

#include <vector>

QString ExecutableDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // The path may be longer than MAX_PATH: the buffer grows until the whole path fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A length of zero is the call's failure; GetLastError's number goes into the message.
        if (length == 0)
            throw Exception(QStringLiteral("Cannot find the program's directory: error %1").arg(GetLastError()));
        // A length equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call repeats: 260, then 520, then 1040 characters.
        if (length < buffer.size()) {
            const QString executable = QDir::fromNativeSeparators(
                QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length)));
            // The separators are already '/', so lastIndexOf finds the last one and the result has
            // no trailing separator.
            return executable.left(executable.lastIndexOf(QLatin1Char('/')));
        }
        buffer.resize(buffer.size() * 2);
    }
}

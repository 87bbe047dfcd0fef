/*
 * The POSIX log file: a raw descriptor opened for appending, with a write that either lands whole
 * or is cut back to the size the file had just before it.
 */
#include "log/LogFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool TLogFile::IsRegularFile(const QString &fileName)
{
    struct stat status {};
    return ::stat(QFile::encodeName(fileName).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

TLogFile::TLogFile(const QString &fileName, bool exists)
{
    // O_APPEND puts every write at the end of the file, also when another process appends.
    const int flags = exists ? (O_WRONLY | O_APPEND | O_CLOEXEC) : (O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC);
    // Mode 0666 is narrowed by the process umask. A failed open stores -1, which IsOpen reports as
    // closed.
    m_handle = ::open(QFile::encodeName(fileName).constData(), flags, 0666);
}

TLogFile::~TLogFile()
{
    if (IsOpen())
        ::close(static_cast<int>(m_handle));
}

bool TLogFile::IsOpen() const
{
    return m_handle >= 0;
}

bool TLogFile::AppendWhole(const QByteArray &text)
{
    const int descriptor = static_cast<int>(m_handle);
    struct stat before {};
    if (!IsOpen() || ::fstat(descriptor, &before) != 0)
        return false;
    const ssize_t written = ::write(descriptor, text.constData(), static_cast<size_t>(text.size()));
    if (written == static_cast<ssize_t>(text.size()))
        return true;
    // A write that took nothing has left the file as it was, so only a partial write is cut back.
    if (written > 0) {
        const int truncated = ::ftruncate(descriptor, before.st_size);
        static_cast<void>(truncated); // nothing more can be done about a failure here
    }
    return false;
}

#include "data/sqlite/SqliteConnection.h"

#include "data/sqlite/SqliteErrors.h"

#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace {

// SQLite counts every allocation under a global mutex for its memory statistics, which nothing
// here reads; a run allocates for nearly every row it reads. The setting only takes before the
// library's first use in the process; later it is refused and changes nothing.
void SkipMemoryStatistics()
{
    static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(once);
}

QString FileUri(const QString &file, const char *mode)
{
    // The mode in the URI is what keeps a missing file from being created.
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/"))
           + QStringLiteral("?mode=") + QLatin1String(mode);
}

// What sqlite3_open_v2 is given for each kind of access. A connection is used by one thread at a
// time, so it needs none of SQLite's own locking.
struct OpenArguments {
    QByteArray name;
    int flags;
};

OpenArguments ArgumentsFor(const QString &file, TSqliteConnection::Access access)
{
    const int common = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    switch (access) {
    case TSqliteConnection::Access::ExistingReadWrite:
        return {FileUri(file, "rw").toUtf8(), common | SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI};
    case TSqliteConnection::Access::ReadOnly:
        return {FileUri(file, "ro").toUtf8(), common | SQLITE_OPEN_READONLY | SQLITE_OPEN_URI};
    case TSqliteConnection::Access::CreateReadWrite:
        break;
    }
    return {file.toUtf8(), common | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE};
}

void RequireExistingFile(const QString &file)
{
    const QFileInfo info(file);
    if (info.isDir())
        throw EOleException(CannotOpenFileText(file, QStringLiteral("这是一个文件夹，不是数据库文件")), ResultCode::Fail,
                            SQLITE_CANTOPEN);
    if (!info.exists())
        throw EOleException(CannotOpenFileText(file, QStringLiteral("文件不存在")), ResultCode::Fail, SQLITE_CANTOPEN);
}

} // namespace

TSqliteConnection::TSqliteConnection(const QString &file, Access access, int busyTimeoutMs) : m_file(file)
{
    SkipMemoryStatistics();
    if (access != Access::CreateReadWrite)
        RequireExistingFile(file);
    const OpenArguments arguments = ArgumentsFor(file, access);
    const int resultCode = sqlite3_open_v2(arguments.name.constData(), &m_handle, arguments.flags, nullptr);
    if (resultCode != SQLITE_OK) {
        // SQLite gives a handle even when it cannot open, for the message; it must be closed too.
        const QString reason = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString::fromUtf8(sqlite3_errstr(resultCode));
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        throw SqliteError(resultCode, CannotOpenFileText(file, reason.trimmed()));
    }
    sqlite3_extended_result_codes(m_handle, 1);
    sqlite3_busy_timeout(m_handle, busyTimeoutMs);
}

TSqliteConnection::~TSqliteConnection()
{
    sqlite3_close_v2(m_handle);
}

EOleException TSqliteConnection::Error(int resultCode) const
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(m_handle)).trimmed();
    return SqliteError(resultCode, IsFileError(resultCode) ? FileErrorText(m_file, text) : text);
}

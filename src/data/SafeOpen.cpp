#include "data/SafeOpen.h"

#include "data/ADOConnection.h"
#include "data/ADOQuery.h"
#include "base/Exception.h"
#include "data/MsgBox.h"

#include <QSaveFile>

namespace {

const char SqlErrorFileName[] = "SQLError.log";

} // namespace

void WriteSqlErrorFile(const QString &sqlText)
{
    // QSaveFile replaces the file only once the whole text is written; where no temporary file can
    // be made beside it (a read-only directory holding a writable file) it writes in place.
    QSaveFile file(QString::fromLatin1(SqlErrorFileName));
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray bytes = sqlText.toLocal8Bit();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

bool OpenGuarded(TADOQuery &query)
{
    TADOConnection *connection = query.Connection();
    if (connection && !connection->Connected())
        return false;
    try {
        query.Open();
        return true;
    } catch (const EOleException &error) {
        if (error.ErrorCode() == ResultCode::Fail) {
            WriteSqlErrorFile(query.SQLText());
            if (connection)
                connection->Close();
        }
        return false;
    }
}

bool SafeOpen(TADOQuery &query)
{
    try {
        return OpenGuarded(query);
    } catch (const Exception &error) {
        MsgBox(error.Message(), 0);
        return false;
    }
}

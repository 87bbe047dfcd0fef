#include "data/SqliteBlankBound.h"

#include "base/Exception.h"
#include "data/SqliteFunctions.h"

#include <QSqlDriver>
#include <QVariant>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {

// One registration per encoding, each told its own: SQLite then picks the one of the database's
// encoding and hands over the argument and takes the result without converting either, as the
// concatenation does. A blob's bytes go in as they are, whatever they hold.
void BlankBound(sqlite3_context *context, int, sqlite3_value **arguments)
{
    sqlite3_value *value = arguments[0];
    const int encoding = int(reinterpret_cast<std::intptr_t>(sqlite3_user_data(context)));
    const void *bytes = nullptr;
    int size = 0;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_BLOB:
        bytes = sqlite3_value_blob(value);
        size = sqlite3_value_bytes(value);
        if (!bytes && size > 0) {  // a zero-filled blob that could not be expanded
            sqlite3_result_error_nomem(context);
            return;
        }
        break;
    default:
        // A number turns into the same text as in a concatenation: both ask SQLite for it.
        if (encoding == SQLITE_UTF8) {
            bytes = sqlite3_value_text(value);
            size = sqlite3_value_bytes(value);
        } else {
            bytes = encoding == SQLITE_UTF16LE ? sqlite3_value_text16le(value) : sqlite3_value_text16be(value);
            size = sqlite3_value_bytes16(value);
        }
        if (!bytes) {
            sqlite3_result_error_nomem(context);
            return;
        }
        break;
    }

    static const unsigned char kMarkUtf8[] = {'!'};
    static const unsigned char kMarkUtf16le[] = {'!', 0};
    static const unsigned char kMarkUtf16be[] = {0, '!'};
    const unsigned char *mark = encoding == SQLITE_UTF8      ? kMarkUtf8
                                : encoding == SQLITE_UTF16LE ? kMarkUtf16le
                                                             : kMarkUtf16be;
    const std::size_t markSize = encoding == SQLITE_UTF8 ? 1 : 2;
    std::size_t total = std::size_t(size) + markSize;
    // The concatenation drops the odd last byte of a UTF-16 text; that can only come from a blob.
    if (encoding != SQLITE_UTF8)
        total &= ~std::size_t(1);

    // Item numbers and bill ids are short: the stack holds them, and SQLITE_TRANSIENT lets SQLite
    // copy them into the register's own buffer.
    unsigned char small[128];
    std::unique_ptr<unsigned char[]> large;
    unsigned char *buffer = small;
    if (total > sizeof small) {
        large.reset(new (std::nothrow) unsigned char[total]);
        if (!large) {
            sqlite3_result_error_nomem(context);
            return;
        }
        buffer = large.get();
    }
    if (size > 0)
        std::memcpy(buffer, bytes, std::size_t(size));
    std::memcpy(buffer + size, mark, total - std::size_t(size));
    sqlite3_result_text64(context, reinterpret_cast<const char *>(buffer), sqlite3_uint64(total), SQLITE_TRANSIENT,
                          static_cast<unsigned char>(encoding));
}

} // namespace

int CreateBlankBound(sqlite3 *connection)
{
    for (const int encoding : {SQLITE_UTF8, SQLITE_UTF16LE, SQLITE_UTF16BE}) {
        const int result = sqlite3_create_function_v2(
            connection, kBlankBoundFunction, 1, encoding | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
            reinterpret_cast<void *>(std::intptr_t(encoding)), &BlankBound, nullptr, nullptr, nullptr);
        if (result != SQLITE_OK)
            return result;
    }
    return SQLITE_OK;
}

void InstallBlankBound(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3 *connection = nullptr;
    if (handle.isValid() && std::strcmp(handle.typeName(), "sqlite3*") == 0)
        connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        throw EOleException(QStringLiteral("Cannot install blank_bound: the connection has no SQLite handle"),
                            ResultCode::Fail);
    if (CreateBlankBound(connection) != SQLITE_OK)
        throw EOleException(QStringLiteral("Cannot install blank_bound: %1").arg(QString::fromUtf8(sqlite3_errmsg(connection))),
                            ResultCode::Fail, sqlite3_extended_errcode(connection));
}

#include "data/sqlite/SqliteBlankBound.h"

#include "base/Exception.h"
#include "data/sqlite/SqliteFunctions.h"

#include <QVariant>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {

// The bound of a value too long for the stack, which item numbers and bill ids never are.
void LongBound(sqlite3_context *context, const void *bytes, std::size_t size, const unsigned char *mark,
               std::size_t total, unsigned char encoding)
{
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[total]);
    if (!buffer) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (size > 0)
        std::memcpy(buffer.get(), bytes, size);
    std::memcpy(buffer.get() + size, mark, total - size);
    sqlite3_result_text64(context, reinterpret_cast<const char *>(buffer.get()), total, SQLITE_TRANSIENT, encoding);
}

// One registration per encoding, each its own instance: SQLite then picks the one of the
// database's encoding and hands over the argument and takes the result without converting
// either, as the concatenation does. A blob's bytes go in as they are, whatever they hold.
template <int Encoding>
void BlankBound(sqlite3_context *context, int, sqlite3_value **arguments)
{
    sqlite3_value *value = arguments[0];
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
        if constexpr (Encoding == SQLITE_UTF8) {
            bytes = sqlite3_value_text(value);
            size = sqlite3_value_bytes(value);
        } else {
            bytes = Encoding == SQLITE_UTF16LE ? sqlite3_value_text16le(value) : sqlite3_value_text16be(value);
            size = sqlite3_value_bytes16(value);
        }
        if (!bytes) {
            sqlite3_result_error_nomem(context);
            return;
        }
        break;
    }

    constexpr std::size_t markSize = Encoding == SQLITE_UTF8 ? 1 : 2;
    static constexpr unsigned char kMark[2] = {Encoding == SQLITE_UTF16BE ? 0 : '!', Encoding == SQLITE_UTF16BE ? '!' : 0};
    std::size_t total = std::size_t(size) + markSize;
    // The concatenation drops the odd last byte of a UTF-16 text; that can only come from a blob.
    if constexpr (Encoding != SQLITE_UTF8)
        total &= ~std::size_t(1);

    // SQLITE_TRANSIENT: SQLite copies the bound into the buffer that the result register has.
    unsigned char buffer[128];
    if (total > sizeof buffer) {
        LongBound(context, bytes, std::size_t(size), kMark, total, Encoding);
        return;
    }
    if (size > 0)
        std::memcpy(buffer, bytes, std::size_t(size));
    buffer[size] = kMark[0];
    if (markSize == 2 && std::size_t(size) + 1 < total)
        buffer[size + 1] = kMark[1];
    if constexpr (Encoding == SQLITE_UTF8)
        sqlite3_result_text(context, reinterpret_cast<const char *>(buffer), int(total), SQLITE_TRANSIENT);
    else if constexpr (Encoding == SQLITE_UTF16LE)
        sqlite3_result_text16le(context, buffer, int(total), SQLITE_TRANSIENT);
    else
        sqlite3_result_text16be(context, buffer, int(total), SQLITE_TRANSIENT);
}

} // namespace

int CreateBlankBound(sqlite3 *connection)
{
    using Function = void (*)(sqlite3_context *, int, sqlite3_value **);
    const struct {
        int encoding;
        Function function;
    } registrations[] = {{SQLITE_UTF8, &BlankBound<SQLITE_UTF8>},
                         {SQLITE_UTF16LE, &BlankBound<SQLITE_UTF16LE>},
                         {SQLITE_UTF16BE, &BlankBound<SQLITE_UTF16BE>}};
    for (const auto &registration : registrations) {
        const int result = sqlite3_create_function_v2(connection, kBlankBoundFunction, 1,
                                                      registration.encoding | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                      nullptr, registration.function, nullptr, nullptr, nullptr);
        if (result != SQLITE_OK)
            return result;
    }
    return SQLITE_OK;
}

void InstallBlankBound(sqlite3 *connection)
{
    InstallSqliteFunctions(connection, QStringLiteral("blank_bound"), &CreateBlankBound);
}

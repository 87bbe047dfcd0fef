// blank_bound(x) stands in for x||'!' as the upper end of the rewritten joins' index ranges: it
// must give the same value for every kind of value a column can hold, in every database
// encoding, and the planner must still seek an index with it. The sqlite3 shell that runs the
// benchmark's floors gets it, with the strict SUM, from the extension library.
#include "data/sqlite/SqliteBlankBound.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/SqliteDialect.h"
#include "data/sqlite/SqliteFunctions.h"
#include "data/sqlite/SqliteSchema.h"
#include "support/QueryRows.h"

#include <gtest/gtest.h>

#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

struct Connection {
    explicit Connection(const char *encoding = nullptr)
    {
        EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        if (encoding)
            Exec(std::string("PRAGMA encoding='") + encoding + "'");
    }
    ~Connection() { sqlite3_close(db); }

    void Exec(const std::string &sql)
    {
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }

    // Every row, each as its columns' texts; a NULL as "NULL".
    std::vector<std::vector<std::string>> Rows(const std::string &sql, std::string *error = nullptr)
    {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
            return rows;
        }
        int result;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                row.push_back(text ? text : "NULL");
            }
            rows.push_back(row);
        }
        if (result != SQLITE_DONE && error)
            *error = sqlite3_errmsg(db);
        else
            EXPECT_EQ(result, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return rows;
    }

    sqlite3 *db = nullptr;
};

// Every storage class, as stored with no affinity and through a text column's: empty and long
// values, blanks, a tab, a character of more than one byte, bytes that are no UTF-8, and a blob
// of odd length, whose last byte a UTF-16 concatenation drops.
const char *const kValues = "(NULL),(12),(-7),(0),(9223372036854775807),(1.5),(0.1),(-2.0),(1e300),(''),('abc'),('a  '),"
                            "(' a'),('a'||char(9)),('品名 '),(printf('%.300c','x')),(x''),(x'00ff'),(x'616263'),(x'ff'),"
                            "(zeroblob(3)),(zeroblob(301))";

class BlankBoundValues : public testing::TestWithParam<const char *> {};

TEST_P(BlankBoundValues, AreTheConcatenationsValues)
{
    Connection connection(GetParam());
    ASSERT_EQ(CreateBlankBound(connection.db), SQLITE_OK);
    connection.Exec("CREATE TABLE V (x)");
    connection.Exec("CREATE TABLE T (x VARCHAR(10))");
    connection.Exec(std::string("INSERT INTO V VALUES ") + kValues);
    connection.Exec("INSERT INTO T SELECT x FROM V");
    for (const char *table : {"V", "T"}) {
        const auto rows = connection.Rows(std::string("SELECT quote(x), typeof(x||'!'), hex(x||'!'), typeof(blank_bound(x)),"
                                                      " hex(blank_bound(x)), x||'!' IS blank_bound(x) FROM ") + table);
        ASSERT_EQ(rows.size(), 22u);
        for (const auto &row : rows) {
            EXPECT_EQ(row[3], row[1]) << table << " " << row[0];
            EXPECT_EQ(row[4], row[2]) << table << " " << row[0];
            EXPECT_EQ(row[5], "1") << table << " " << row[0];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, BlankBoundValues, testing::Values("UTF-8", "UTF-16le", "UTF-16be"),
                         [](const auto &info) { return std::string(info.index == 0 ? "Utf8" : info.index == 1 ? "Utf16le" : "Utf16be"); });

// The rewritten join of two text columns, on the provider's kind of connection: the planner
// takes blank_bound() for the upper end of a range on the index, and the rows are those equal
// but for trailing blanks.
TEST(BlankBoundPlan, TheJoinSeeksTheIndexThroughTheRange)
{
    const TSqliteConnection connection(QStringLiteral(":memory:"), TSqliteConnection::Access::CreateReadWrite);
    sqlite3 *db = connection.Handle();
    InstallBlankBound(db);
    for (const char *sql : {"CREATE TABLE T (K VARCHAR(10) PRIMARY KEY, V INTEGER)", "CREATE TABLE U (K VARCHAR(10), W INTEGER)",
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                            "INSERT INTO T SELECT 'k' || i, i FROM n",
                            "INSERT INTO U VALUES ('k7', 1), ('k7  ', 2), ('k70', 3), ('k7' || char(9), 4), (' k8', 5)"})
        QueryValues(db, QString::fromUtf8(sql));

    const QString sql = TranslateToSqlite(QStringLiteral("select U.W, T.V from U, T where U.K = T.K order by U.W"),
                                          ReadSqliteColumns(connection));
    ASSERT_TRUE(sql.contains(QLatin1String("blank_bound(U.K)"))) << sql.toStdString();
    QString plan;
    for (const QVector<QVariant> &row : QueryValues(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
        plan += row.value(3).toString() + QLatin1Char('\n');
    EXPECT_TRUE(plan.contains(QLatin1String("SEARCH T USING INDEX sqlite_autoindex_T_1 (K>? AND K<?)"))) << plan.toStdString();
    EXPECT_EQ(QueryRows(db, sql), QStringList({QStringLiteral("1|7"), QStringLiteral("2|7"), QStringLiteral("3|70")}));
}

// The floors' shell loads the library and has the program's functions.
TEST(SqlFunctionsExtension, GivesTheShellTheProgramsFunctions)
{
    Connection connection;
    ASSERT_EQ(sqlite3_enable_load_extension(connection.db, 1), SQLITE_OK);
    char *error = nullptr;
    ASSERT_EQ(sqlite3_load_extension(connection.db, SALESDOCS_BIN_DIR "/salesdocs-sqlfunctions.so", nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    EXPECT_EQ(connection.Rows("SELECT blank_bound('a '), sum(x) FROM (SELECT 0.2 AS x UNION ALL SELECT 2.7 UNION ALL SELECT -2.9)"),
              (std::vector<std::vector<std::string>>{{"a !", "0.0"}}));
    std::string failure;
    connection.Rows("SELECT sum(x) FROM (SELECT 'x' AS x)", &failure);
    EXPECT_NE(failure.find("is not a valid number for SUM"), std::string::npos) << failure;
}

} // namespace

// Text read whole through SQLGetData: the piece assembly against drivers' ways of answering, then
// the real calls through a real ODBC driver (SQLite's, on a connection of the backend's own).
#include "base/Exception.h"
#include "data/sqlserver/OdbcConnection.h"
#include "data/sqlserver/OdbcDrivers.h"
#include "data/sqlserver/OdbcStatement.h"
#include "data/sqlserver/OdbcText.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sql.h>
#include <sqlext.h>

#include <memory>

namespace {

// A driver handing out a value in pieces. noTotal: it answers SQL_NO_TOTAL until the last piece,
// as FreeTDS does for text converted between character sets; otherwise it gives the length left.
class PieceSource {
public:
    // With isNull set, every call answers SQL_NULL_DATA, as a driver does for a NULL column.
    PieceSource(std::u16string value, bool noTotal, bool isNull = false) : m_value(std::move(value)), m_noTotal(noTotal), m_null(isNull) {}

    // Answers one SQLGetData call into a buffer of the given byte size. It answers
    // SQL_SUCCESS_WITH_INFO while the value is cut short, SQL_SUCCESS with the last piece, and
    // SQL_NO_DATA after that.
    TextPiece operator()(char16_t *buffer, long long bytes)
    {
        ++calls;
        if (m_null)
            return {SQL_SUCCESS, SQL_NULL_DATA};
        if (m_done)
            return {SQL_NO_DATA, 0};
        // One unit of the buffer is kept for the terminator. With 8 bytes, 3 units fit per piece.
        const size_t room = size_t(bytes / 2) - 1;
        const size_t left = m_value.size() - m_pos;
        const size_t n = std::min(room, left);
        std::copy_n(m_value.data() + m_pos, n, buffer);
        buffer[n] = u'\0';
        // The bytes left are counted before advancing. Like a driver, the source reports
        // everything still to come, this piece included.
        const long long remainingBytes = (long long)(left * 2);
        m_pos += n;
        if (n < left)
            return {SQL_SUCCESS_WITH_INFO, m_noTotal ? SQL_NO_TOTAL : remainingBytes};
        m_done = true;
        return {SQL_SUCCESS, remainingBytes};
    }

    // Counts every call, so a test can check how often the reader asked for data.
    int calls = 0;

private:
    std::u16string m_value;
    size_t m_pos = 0;
    bool m_noTotal;
    bool m_null;
    bool m_done = false;
};

TEST(ReadTextInPieces, AssemblesEveryLengthAroundThePieceSize)
{
    // Chinese, Latin and a character outside the BMP, whose two units may fall into two pieces.
    const std::u16string alphabet = u"青岛啤酒ab😀纯生cd";
    // Lengths run from 0 to three times the alphabet, under both ways of answering. This crosses
    // every multiple of the piece size and every split of the surrogate pair.
    for (const bool noTotal : {false, true}) {
        for (size_t length = 0; length <= 3 * alphabet.size(); ++length) {
            std::u16string value;
            for (size_t i = 0; i < length; ++i)
                value += alphabet[i % alphabet.size()];
            PieceSource source(value, noTotal);
            // std::ref lets every call reach this one source, so its position and call count carry
            // over from piece to piece.
            const auto text = ReadTextInPieces(std::ref(source), 4);
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(text->toStdU16String(), value) << "length " << length << (noTotal ? " without totals" : "");
            EXPECT_FALSE(text->isNull());
        }
    }
}

TEST(ReadTextInPieces, NullAndEmptyStayApart)
{
    PieceSource null(u"", false, true);
    // A NULL value yields no string at all, not an empty one.
    EXPECT_FALSE(ReadTextInPieces(std::ref(null), 8).has_value());

    PieceSource empty(u"", false);
    const auto text = ReadTextInPieces(std::ref(empty), 8);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->isEmpty());
    EXPECT_FALSE(text->isNull());
    // The first call already answers SQL_SUCCESS with nothing left, so the reader must not ask a
    // second time.
    EXPECT_EQ(empty.calls, 1);
}

// A SQLite file reached through the SQLite ODBC driver, on a connection made as the SQL Server
// backend makes its own.
class OdbcDriverTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without the SQLite ODBC driver the whole fixture is skipped, not failed.
        if (!OdbcDriverRegistered(QStringLiteral("SQLite3")))
            GTEST_SKIP() << "the SQLite3 ODBC driver (Debian package libsqliteodbc) is not registered with unixODBC";
        ASSERT_TRUE(m_dir.isValid());
        m_connection = std::make_unique<TOdbcConnection>(
            QStringLiteral("Driver={SQLite3};Database=%1;").arg(m_dir.filePath(QStringLiteral("t.db"))), 5);
        connection = m_connection->Handle();
    }

    // The raw handle that statements are made on; it is valid only while m_connection lives.
    void *connection = nullptr;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TOdbcConnection> m_connection;
};

TEST_F(OdbcDriverTest, TextRoundTripsWholeAtEveryLength)
{
    TOdbcStatement statement(connection, 30);
    statement.ExecuteDirect(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(30))"));
    const QString alphabet = QStringLiteral("青岛啤酒纯生😀 a'\"");
    TOdbcStatement insert(connection, 30);
    insert.Prepare(QStringLiteral("INSERT INTO t (id, name) VALUES (?, ?)"));
    QStringList written;
    for (int length = 0; length <= 40; ++length) {
        QString value = QStringLiteral(""); // empty text, which is no NULL
        for (int i = 0; i < length; ++i)
            value += alphabet.at(i % alphabet.size());
        insert.Execute({length, value});
        written << value;
    }
    // A null QString variant under id 1000 is read back last and must come back as NULL.
    insert.Execute({1000, QVariant(QMetaType::fromType<QString>())});

    TOdbcStatement read(connection, 30);
    // Three-character pieces make most values take several SQLGetData calls.
    read.SetTextPieceChars(3);
    read.ExecuteDirect(QStringLiteral("SELECT id, name FROM t ORDER BY id"));
    const ResultSet rows = read.ReadAll();
    // One row per written length, plus the NULL row.
    ASSERT_EQ(rows.rows.size(), size_t(written.size() + 1));
    EXPECT_EQ(rows.columns, (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
    for (int i = 0; i < written.size(); ++i) {
        EXPECT_EQ(rows.rows[size_t(i)][0].toInt(), i);
        EXPECT_EQ(rows.rows[size_t(i)][1].toString(), written.at(i)) << "length " << i;
        EXPECT_FALSE(rows.rows[size_t(i)][1].isNull()) << "length " << i;
    }
    EXPECT_TRUE(rows.rows.back()[1].isNull());
}

TEST_F(OdbcDriverTest, FailedExecutionRaisesTheDriversRecordsAndLeavesTheStatementUsable)
{
    TOdbcStatement statement(connection, 30);
    statement.ExecuteDirect(QStringLiteral("CREATE TABLE k (id INTEGER PRIMARY KEY NOT NULL)"));
    statement.Prepare(QStringLiteral("INSERT INTO k (id) VALUES (?)"));
    statement.Execute({1});
    try {
        // The second insert of key 1 must throw EOleException. The error carries the driver's
        // message, which mentions UNIQUE, and a five-character SQLSTATE.
        statement.Execute({1});
        ADD_FAILURE() << "a duplicate key went in";
    } catch (const EOleException &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive)) << error.what();
        EXPECT_EQ(error.SqlState().size(), 5);
    }
    // The same prepared statement runs again after the failure. The count of 2 shows it stayed
    // usable and that the first row went in.
    statement.Execute({2});
    TOdbcStatement count(connection, 30);
    count.ExecuteDirect(QStringLiteral("SELECT count(*) FROM k"));
    EXPECT_EQ(count.ReadAll().rows.at(0).at(0).toInt(), 2);
}

TEST(OdbcDriverRegistered, KnowsTheRegisteredDrivers)
{
    // This holds only on a machine prepared by scripts/setup.
    EXPECT_TRUE(OdbcDriverRegistered(QStringLiteral("FreeTDS"))) << "scripts/setup registers FreeTDS with unixODBC";
    EXPECT_FALSE(OdbcDriverRegistered(QStringLiteral("No Such Driver")));
}

} // namespace

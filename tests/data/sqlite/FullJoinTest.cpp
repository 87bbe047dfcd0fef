// X FULL JOIN Y on the embedded database: the dialect runs it as a left join plus the unmatched
// rows of Y. Each case compares the rows of the rewritten statement with the rows of SQLite's own
// FULL JOIN under the same comparison rule (trailing blanks ignored), as multisets.
#include "data/sqlite/SqliteBlankBound.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/SqliteDialect.h"
#include "data/sqlite/SqliteSchema.h"
#include "support/QueryRows.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

class MemoryDatabase {
public:
    MemoryDatabase() { InstallBlankBound(m_connection.Handle()); }

    const TSqliteConnection &Connection() const { return m_connection; }

    void Execute(const QString &sql) const { Values(sql); }

    // Every row as one line of its values with their types, sorted: a multiset.
    QStringList Rows(const QString &sql) const
    {
        QStringList rows;
        for (const QVector<QVariant> &row : Values(sql)) {
            QStringList values;
            for (const QVariant &value : row) {
                values << (value.isNull() ? QStringLiteral("NULL")
                                          : QString::fromLatin1(value.typeName()) + QLatin1Char(':') + value.toString());
            }
            rows << values.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    }

    QString Plan(const QString &sql) const
    {
        QStringList details;
        for (const QVector<QVariant> &row : Values(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            details << row.value(3).toString();
        return details.join(QLatin1Char('\n'));
    }

private:
    std::vector<QVector<QVariant>> Values(const QString &sql) const
    {
        try {
            return QueryValues(m_connection.Handle(), sql);
        } catch (const std::exception &error) {
            ADD_FAILURE() << error.what();
            return {};
        }
    }

    TSqliteConnection m_connection{QStringLiteral(":memory:"), TSqliteConnection::Access::CreateReadWrite};
};

// The statement as the program writes it, and SQLite's own FULL JOIN with the dialect's test.
const char kStatement[] = "SELECT ISNULL(L.K, R.K) K, L.V, R.K RK, R.W FROM (SELECT K, V FROM TL WHERE K IS NULL OR K NOT LIKE '%1%') L"
                          " FULL JOIN (SELECT K, W FROM TR) R ON L.K = R.K";
const char kReference[] = "SELECT IFNULL(L.K, R.K) K, L.V, R.K RK, R.W FROM (SELECT K, V FROM TL WHERE K IS NULL OR K NOT LIKE '%1%') L"
                          " FULL JOIN (SELECT K, W FROM TR) R ON NOT (L.K <> R.K COLLATE RTRIM)";

struct FullJoinCase {
    const char *name;
    const char *keyType; // of both tables' K
    const char *left;    // VALUES rows (K, V), or "" for none
    const char *right;   // VALUES rows (K, W), or "" for none
};

const FullJoinCase kCases[] = {
    {"both halves empty", "VARCHAR(10)", "", ""},
    {"left half empty", "VARCHAR(10)", "", "('a', 1), (NULL, 2)"},
    {"right half empty", "VARCHAR(10)", "('a', 1), (NULL, 2)", ""},
    {"no row matches on either side", "VARCHAR(10)", "('a', 1), ('b', 2)", "('c', 3), ('d', 4)"},
    {"duplicate keys on both sides", "VARCHAR(10)", "('a', 1), ('a', 2), ('b', 3)", "('a', 10), ('a', 20), ('a', 30), ('c', 40)"},
    {"NULL keys never match", "VARCHAR(10)", "(NULL, 1), (NULL, 2), ('a', 3)", "(NULL, 10), ('a', 20)"},
    {"NULL values in matched and unmatched rows", "VARCHAR(10)", "('a', NULL), ('b', NULL)", "('a', NULL), ('c', NULL)"},
    {"trailing blanks ignored, leading blanks and case kept", "CHAR(10)",
     "('a ', 1), ('b', 2), (' c', 3), ('D', 4), ('', 5), ('e', 6)", "('a', 10), ('b   ', 20), ('c', 30), ('d', 40), ('   ', 50), ('e ', 60), ('e', 61)"},
    {"a tab is no blank", "VARCHAR(10)", "('a' || char(9), 1)", "('a', 10)"},
    {"blobs match only the same bytes", "VARCHAR(10)", "(x'61', 1), (x'6120', 2), (x'62', 3)", "('a', 10), (x'61', 20), (x'62', 30)"},
    {"numbers stored in a text column", "VARCHAR(10)", "(1, 1), (2.5, 2)", "('1', 10), ('2.5 ', 20), (3, 30)"},
    {"number keys", "INTEGER", "(1, 1), (2, 2), (2, 3), (NULL, 4)", "(2, 20), (3, 30), (NULL, 40), ('x', 50)"},
    {"a half filtered in its subquery", "VARCHAR(10)", "('x1', 1), ('x2', 2)", "('x1', 10), ('x2', 20)"},
};

class FullJoinRows : public testing::TestWithParam<FullJoinCase> {};

TEST_P(FullJoinRows, GivesTheRowsOfSqlitesFullJoin)
{
    const FullJoinCase &c = GetParam();
    MemoryDatabase db;
    db.Execute(QStringLiteral("CREATE TABLE TL (K %1, V INTEGER)").arg(QLatin1String(c.keyType)));
    db.Execute(QStringLiteral("CREATE TABLE TR (K %1, W INTEGER)").arg(QLatin1String(c.keyType)));
    if (*c.left)
        db.Execute(QStringLiteral("INSERT INTO TL VALUES ") + QString::fromUtf8(c.left));
    if (*c.right)
        db.Execute(QStringLiteral("INSERT INTO TR VALUES ") + QString::fromUtf8(c.right));

    const QString translated = TranslateToSqlite(QString::fromLatin1(kStatement), ReadSqliteColumns(db.Connection()));
    ASSERT_TRUE(translated.contains(QLatin1String("LEFT JOIN"))) << translated.toStdString();
    ASSERT_FALSE(translated.contains(QLatin1String("FULL JOIN"), Qt::CaseInsensitive)) << translated.toStdString();
    EXPECT_EQ(db.Rows(translated), db.Rows(QString::fromLatin1(kReference))) << translated.toStdString();
    // Read through an outer query by the names of the select list.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT count(*), sum(W), group_concat(K) FROM (") + translated + QStringLiteral(")")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullJoinRows, testing::ValuesIn(kCases), [](const auto &info) {
    std::string name;
    for (const char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// The point of the rewrite: each half is looked up through an index on its key, never looped
// over for each row of the other.
TEST(FullJoinPlan, BothHalvesAreJoinedThroughAKeyIndex)
{
    MemoryDatabase db;
    db.Execute(QStringLiteral("CREATE TABLE TL (K VARCHAR(10), V INTEGER)"));
    db.Execute(QStringLiteral("CREATE TABLE TR (K VARCHAR(10), W INTEGER)"));
    db.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                              "INSERT INTO TL SELECT 'k' || i, i FROM n"));
    db.Execute(QStringLiteral("INSERT INTO TR SELECT K, V FROM TL WHERE V % 2 = 0"));
    const QString translated = TranslateToSqlite(QString::fromLatin1(kStatement), ReadSqliteColumns(db.Connection()));
    const QString plan = db.Plan(translated);
    EXPECT_EQ(plan.count(QLatin1String("AUTOMATIC COVERING INDEX (join key=?) LEFT-JOIN")), 2) << plan.toStdString();
    EXPECT_EQ(db.Rows(translated), db.Rows(QString::fromLatin1(kReference)));
}

// Shapes whose rewrite would change what the statement means, or which have no join key, are
// left for SQLite as they are.
TEST(FullJoinShapes, OthersAreLeftAsTheyAre)
{
    SqliteColumns columns;
    columns.Add(QStringLiteral("K"), QStringLiteral("VARCHAR(10)"));
    const char *const statements[] = {
        "select * from (select K from A) a full join (select K from B) b on a.K = b.K",
        "select a.* from (select K from A) a full join (select K from B) b on a.K = b.K",
        "select distinct a.K from (select K from A) a full join (select K from B) b on a.K = b.K",
        "select a.K from (select K from A) a full join (select K from B) b on a.K = b.K where b.K is null",
        "select a.K from (select K from A) a full join (select K from B) b on a.K = b.K and a.K > 'x'",
        "select a.K from (select K from A) a full join (select K from B) b on a.K < b.K",
        "select a.K from A a full join B b on a.K = b.K",
        "select a.K from (select K from A) a full join (select K from B) b on a.K = b.K union select 'x'",
        "insert into T select a.K from (select K from A) a full join (select K from B) b on a.K = b.K",
    };
    for (const char *statement : statements) {
        const QString translated = TranslateToSqlite(QString::fromLatin1(statement), columns);
        EXPECT_TRUE(translated.contains(QLatin1String("full join"))) << statement << "\n" << translated.toStdString();
        EXPECT_FALSE(translated.contains(QLatin1String("LEFT JOIN"))) << statement;
    }
}

} // namespace

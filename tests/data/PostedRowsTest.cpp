// A run posts one row per item of every outlet on the same result; these pin what that long
// series of posts must keep: the count, the current row, the per-column conversions whatever
// columns each row assigns, and field names that stop resolving once the result changes.
#include "DataTestSupport.h"

#include "data/Field.h"

// Uses the fixture's venue file both to seed rows and to read back what the query posted.
class PostedRowsTest : public VenueFixture {};

TEST_F(PostedRowsTest, ManyPostsKeepTheCountTheCurrentRowAndEachRowsColumns)
{
    venue.Exec(QStringLiteral("insert into His_Master(MT_ID, MT_Date) values ('A', '2024-01-01 00:00:00.000'), "
                              "('B', '2024-01-02 00:00:00.000')"));
    const auto query = OpenQuery(QStringLiteral("select * from His_Master order by MT_ID"));
    // Moving to the second seeded row first means each post has to leave the current row on the
    // new row, not where the cursor stood.
    query->Next();
    const QString id = QStringLiteral("MT_ID");
    const QString date = QStringLiteral("MT_Date");
    const QString table = QStringLiteral("MT_Table");
    constexpr int posts = 40;
    for (int i = 0; i < posts; ++i) {
        query->Insert();
        // Ids are zero-padded, R00 to R39. The day below cycles through 1 to 28, so all 40 dates
        // stay in January. For example, i = 29 gives '1/2/2024', which is stored as 2024-01-02, as
        // checked further down.
        query->FieldByName(id).SetAsString(QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')));
        // Every other row leaves MT_Table out, so consecutive posts name different columns.
        query->FieldByName(date).SetAsString(QStringLiteral("1/%1/2024").arg(1 + i % 28));
        if (i % 2 == 0)
            query->FieldByName(table).SetAsString(QStringLiteral("T%1").arg(i));
        query->Post();
        // There are two seeded rows plus one row per post, so after post i the count is 3 + i.
        ASSERT_EQ(query->RecordCount(), 2 + i + 1);
        ASSERT_FALSE(query->Eof());
        // Read back under a lower-case name, the value must be the one just posted.
        ASSERT_EQ(query->FieldByName(QStringLiteral("mt_id")).AsString(), QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    query->Next();
    // Next past the last posted row reaches Eof, so each posted row sits after all earlier ones.
    EXPECT_TRUE(query->Eof());
    EXPECT_EQ(query->RecordCount(), 2 + posts);

    EXPECT_EQ(venue.Scalar(QStringLiteral("select count(*) from His_Master where MT_ID like 'R%'")).toInt(), posts);
    // Date texts are stored in the stored form whichever statement wrote the row.
    EXPECT_EQ(venue.Scalar(QStringLiteral("select count(*) from His_Master where MT_ID like 'R%' and MT_Date like '2024-01-__ 00:00:00.000'")).toInt(),
              posts);
    EXPECT_EQ(venue.Scalar(QStringLiteral("select MT_Date from His_Master where MT_ID='R29'")).toString(),
              QStringLiteral("2024-01-02 00:00:00.000"));
    // Even i set MT_Table, so R00 and R02 hold T0 and T2 while R01 stays NULL, shown as '-'.
    EXPECT_EQ(venue.Scalar(QStringLiteral("select group_concat(ifnull(MT_Table, '-'), ',') from "
                                          "(select MT_Table from His_Master where MT_ID in ('R00', 'R01', 'R02') order by MT_ID)"))
                  .toString(),
              QStringLiteral("T0,-,T2"));
}

TEST_F(PostedRowsTest, FieldNamesResolveAnySpellingAndOnlyOnTheirOwnResult)
{
    venue.Exec(QStringLiteral("insert into Food(FD_No, FD_Name) values ('100001', '青岛啤酒')"));
    TADOQuery query(&connection);
    query.SetSQLText(QStringLiteral("select FD_No, FD_Name from Food"));
    query.Open();
    // The first spelling is repeated last to show the lookup still resolves after the other
    // spellings.
    for (const char *spelling : {"FD_Name", "fd_name", "FD_NAME", "FD_Name"})
        EXPECT_EQ(query.FieldByName(QLatin1String(spelling)).AsString(), QStringLiteral("青岛啤酒")) << spelling;

    query.SetSQLText(QStringLiteral("select FD_No from Food"));
    // Reopening with new SQL replaces the result, so names from the old result must fail with
    // EDatabaseError whatever their spelling.
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("FD_No")).AsString(), QStringLiteral("100001"));
    EXPECT_THROW(query.FieldByName(QStringLiteral("FD_Name")), EDatabaseError);
    EXPECT_THROW(query.FieldByName(QStringLiteral("fd_name")), EDatabaseError);
}

TEST_F(PostedRowsTest, EachInsertStoresItsOwnValuesWhenConsecutiveRowsShareSome)
{
    // Consecutive rows on one statement: values that repeat, change type, or turn NULL or empty.
    struct Row {
        QVariant number;
        QVariant text;
        const char *stored;
    };
    // Rows 4 and 5 differ only in the text. A null QString stores NULL while an empty one stores
    // ''. A null QVariant stores NULL and 1.5 stores a real.
    const Row rows[] = {
        {QVariant(qlonglong(1)), QVariant(QStringLiteral("a")), "integer:1|text:a"},
        {QVariant(qlonglong(1)), QVariant(QStringLiteral("a")), "integer:1|text:a"},
        {QVariant(1.5), QVariant(QStringLiteral("")), "real:1.5|text:"},
        {QVariant(), QVariant(QString()), "null:|null:"},
        {QVariant(), QVariant(QStringLiteral("")), "null:|text:"},
        {QVariant(qlonglong(2)), QVariant(QStringLiteral("a")), "integer:2|text:a"},
    };
    connection.Open();
    // Rows go in through the provider directly, one InsertRow per row with the same column list.
    IProvider &provider = connection.Provider();
    const auto table = provider.DescribeTable(QStringLiteral("Sys_SysInfo"));
    const QStringList columns = {QStringLiteral("SI_CS_ID"), QStringLiteral("SI_CS_Name")};
    for (const Row &row : rows)
        provider.InsertRow(*table, columns, {row.number, row.text});
    // typeof shows the storage class of each value, and ordering by rowid lists the rows in the
    // order they were inserted.
    const QString stored = venue.Scalar(QStringLiteral(
        "select group_concat(typeof(SI_CS_ID) || ':' || ifnull(SI_CS_ID, '') || '|' || typeof(SI_CS_Name) || ':' "
        "|| ifnull(SI_CS_Name, ''), ';') from (select * from Sys_SysInfo order by rowid)")).toString();
    QStringList expected;
    for (const Row &row : rows)
        expected << QString::fromLatin1(row.stored);
    // Comparing as std::string prints both texts in full on failure.
    EXPECT_EQ(stored.toStdString(), expected.join(QLatin1Char(';')).toStdString());
}

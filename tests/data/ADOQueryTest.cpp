/*
 * Exercises TADOQuery against a venue file through the VenueFixture's connection: SQL text is kept
 * as CRLF-ended lines, Open fetches the whole result and Next/Eof walk it, and misuse raises
 * EDatabaseError. Writing follows one order: open a one-table result (often "top 0", so it is
 * empty), call Insert, assign fields, then Post. Post writes only the assigned columns, converted
 * to each column's declared type, and reads the new key back into the field. Date texts are stored
 * in one normalized form so that later comparisons match.
 */
#include "DataTestSupport.h"

#include "data/Field.h"
#include "data/Tables.h"

#include <QElapsedTimer>

namespace {

// One SQL text as given to SetSQLText and the text SQLText is expected to return.
struct LinesCase {
    const char *given;
    const char *expected;
};

// CRLF, CR and LF each end one line, and every line, the last included, gets CRLF: "a\r\nb\rc\nd"
// gives four lines. A trailing break adds no blank line ("select 1\n" is one line), and empty text
// stays empty.
const LinesCase linesCases[] = {
    {"", ""},
    {"select 1", "select 1\r\n"},
    {"select 1\n", "select 1\r\n"},
    {"select *\nfrom Food", "select *\r\nfrom Food\r\n"},
    {"a\r\nb\rc\nd", "a\r\nb\r\nc\r\nd\r\n"},
    {"a\n\nb", "a\r\n\r\nb\r\n"},
    {"\n", "\r\n"},
};

} // namespace

TEST(ADOQuerySqlText, HoldsTheStatementLinesEachFollowedByCrLf)
{
    TADOQuery query;
    for (const LinesCase &c : linesCases) {
        SCOPED_TRACE(c.given);
        query.SetSQLText(QString::fromUtf8(c.given));
        EXPECT_EQ(query.SQLText(), QString::fromUtf8(c.expected));
    }
}

class ADOQueryTest : public VenueFixture {};

TEST_F(ADOQueryTest, OpenFetchesAllRowsAndNextWalksThem)
{
    venue.Exec(QStringLiteral("insert into PrintFoodSet(PFS_No, PFS_CangKuID, PFS_Name) values ('01', 5, '吧台'), ('02', 0, NULL), ('03', 7, '厨房')"));
    TADOQuery query(&connection);
    query.SetSQLText(QStringLiteral("Select * from PrintFoodSet where PFS_CangKuID>0 order by PFS_No"));
    // Building the query does not connect; the first Open connects the shared connection.
    EXPECT_FALSE(connection.Connected());
    query.Open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_TRUE(query.Active());
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_FALSE(query.Eof());
    // Field look-up ignores case: "pfs_no" and "PFS_NAME" both find their columns.
    EXPECT_EQ(query.FieldByName(QStringLiteral("pfs_no")).AsString(), QStringLiteral("01"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("PFS_NAME")).AsString(), QStringLiteral("吧台"));
    query.Next();
    EXPECT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldByName(QStringLiteral("PFS_CangKuID")).AsInteger(), 7);
    query.Next();
    EXPECT_TRUE(query.Eof());
    // Next past the last row is not an error; Eof stays true.
    query.Next();
    EXPECT_TRUE(query.Eof());

    // Setting new text closes the open result, so it must be opened again.
    query.SetSQLText(QStringLiteral("select * from PrintFoodSet where PFS_No='99'"));
    EXPECT_FALSE(query.Active());
    query.Open();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.RecordCount(), 0);
    query.Close();
    EXPECT_FALSE(query.Active());
    // Closing the query leaves its connection open for other queries.
    EXPECT_TRUE(connection.Connected());
}

TEST_F(ADOQueryTest, ComponentErrorsAreDatabaseErrors)
{
    TADOQuery query(&connection);
    // Each of these fails at Open: text of blanks and breaks only, a statement that is not a
    // select, and a query with no connection.
    query.SetSQLText(QStringLiteral("  \r\n "));
    EXPECT_THROW(query.Open(), EDatabaseError);

    query.SetSQLText(QStringLiteral("update Food set FD_Name='x'"));
    EXPECT_THROW(query.Open(), EDatabaseError);

    TADOQuery unbound;
    unbound.SetSQLText(QStringLiteral("select * from Food"));
    EXPECT_THROW(unbound.Open(), EDatabaseError);

    const auto open = OpenQuery(QStringLiteral("select FD_No from Food"));
    try {
        open->FieldByName(QStringLiteral("FD_Nope"));
        FAIL() << "no error";
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("找不到字段 'FD_Nope'"));
    }
    // The same look-up for a column that a venue may lack: none instead of an error.
    EXPECT_FALSE(open->FindField(QStringLiteral("FD_Nope")).has_value());
    ASSERT_TRUE(open->FindField(QStringLiteral("fd_no")).has_value());
    // Assigning a field or posting without a preceding Insert is refused.
    EXPECT_THROW(open->FieldByName(QStringLiteral("FD_No")).SetAsString(QStringLiteral("x")), EDatabaseError);
    EXPECT_THROW(open->Post(), EDatabaseError);
}

TEST_F(ADOQueryTest, PostWritesOnlyTheAssignedColumnsAndReadsBackTheKey)
{
    namespace T = Tables::CKY_YingYeXiaoShou;
    // "top 0" gives an empty result whose columns serve only as the template for the inserted
    // rows.
    const auto query = OpenQuery(QStringLiteral("select top 0 * from CKY_YingYeXiaoShou"));
    EXPECT_TRUE(query->Eof());

    int32_t keys[2] = {};
    for (int32_t &key : keys) {
        query->Insert();
        query->FieldByName(T::CS_ID).SetAsString(QStringLiteral("12"));
        query->FieldByName(T::CK_ID).SetAsString(QStringLiteral("3"));
        query->FieldByName(T::CKYYXS_Date).SetAsInteger(4294898806LL);
        query->Post();
        // The key is read after Post; two posts give consecutive keys, and RecordCount then counts
        // both posted rows.
        key = query->FieldByName(T::CKYYXS_ID).AsInteger();
        EXPECT_EQ(query->FieldByName(T::CS_ID).AsInteger(), 12);
    }
    EXPECT_GT(keys[0], 0);
    EXPECT_EQ(keys[1], keys[0] + 1);
    EXPECT_EQ(query->RecordCount(), 2);

    const QString row = QStringLiteral(" from CKY_YingYeXiaoShou where CKYYXS_ID=%1").arg(keys[0]);
    // typeof shows that the texts "12" and "3" were stored as integers, because those columns are
    // declared integer.
    EXPECT_EQ(venue.Scalar(QStringLiteral("select typeof(CS_ID) || ',' || CS_ID || ',' || typeof(CK_ID) || ',' || CK_ID") + row).toString(),
              QStringLiteral("integer,12,integer,3"));
    EXPECT_EQ(venue.Scalar(QStringLiteral("select CKYYXS_Date") + row).toLongLong(), 4294898806LL);
    // Columns not assigned take their defaults.
    EXPECT_EQ(venue.Scalar(QStringLiteral("select CKYYXS_Status || '/' || CKYYXS_Remark") + row).toString(),
              QStringLiteral("0/pending upload"));
}

TEST_F(ADOQueryTest, AssignmentsConvertToTheDeclaredColumnType)
{
    namespace T = Tables::CKY_YingYeXiaoShouMingXi;
    const auto query = OpenQuery(QStringLiteral("Select top 0 * from CKY_YingYeXiaoShouMingXi"));
    query->Insert();
    TField siteId = query->FieldByName(T::CS_ID);
    EXPECT_THROW(siteId.SetAsString(QString()), EConvertError);
    EXPECT_THROW(siteId.SetAsString(QStringLiteral("12a")), EConvertError);
    EXPECT_THROW(siteId.SetAsString(QStringLiteral("1.5")), EConvertError);
    siteId.SetAsString(QStringLiteral(" 12 "));
    query->FieldByName(T::CKYYXS_ID).SetAsInteger(1);
    query->FieldByName(T::CKYYXSMX_FoodNo).SetAsString(QStringLiteral("007"));
    // Values follow the column, not the assigned type: integer 5 into a text column is stored as
    // '5', 2.5 into XiaoShou is stored as 2, and an invalid QVariant is stored as NULL.
    query->FieldByName(T::CKYYXSMX_FoodName).SetAsInteger(5);
    query->FieldByName(T::CKYYXSMX_XiaoShou).SetValue(QVariant(2.5));
    query->FieldByName(T::CKYYXSMX_CreateTime).SetValue(QVariant(4294898806u));
    query->FieldByName(T::CKHP_ID).SetValue(QVariant());
    query->Post();
    const int key = query->FieldByName(T::CKYYXSMX_ID).AsInteger();
    EXPECT_EQ(venue.Scalar(QStringLiteral("select quote(CS_ID) || ',' || quote(CKYYXSMX_FoodNo) || ',' || quote(CKYYXSMX_FoodName) || ',' || "
                                          "quote(CKYYXSMX_XiaoShou) || ',' || quote(CKYYXSMX_CreateTime) || ',' || quote(CKHP_ID) "
                                          "from CKY_YingYeXiaoShouMingXi where CKYYXSMX_ID=%1").arg(key)).toString(),
              QStringLiteral("12,'007','5',2,4294898806,NULL"));
}

TEST_F(ADOQueryTest, DateTextsAreStoredInTheFormTheirComparisonsUse)
{
    const auto query = OpenQuery(QStringLiteral("select top 0 * from His_Master"));
    query->Insert();
    query->FieldByName(QStringLiteral("MT_ID")).SetAsString(QStringLiteral("B1"));
    // "2024/5/3" is stored as "2024-05-03 00:00:00.000"; the WHERE with the same slashed text
    // still finds the row, so comparisons go through the same form.
    query->FieldByName(QStringLiteral("MT_Date")).SetAsString(QStringLiteral("2024/5/3"));
    query->Post();
    EXPECT_EQ(venue.Scalar(QStringLiteral("select MT_Date from His_Master")).toString(), QStringLiteral("2024-05-03 00:00:00.000"));
    const auto found = OpenQuery(QStringLiteral("Select top 1 * From His_Master Where MT_Date='2024/5/3'"));
    EXPECT_EQ(found->RecordCount(), 1);

    query->Insert();
    query->FieldByName(QStringLiteral("MT_ID")).SetAsString(QStringLiteral("B2"));
    query->FieldByName(QStringLiteral("MT_Date")).SetAsString(QStringLiteral("someday"));
    // An unreadable date fails only at Post, with the Conversion result code rather than at
    // assignment.
    EXPECT_EQ(ResultCodeOf([&] { query->Post(); }), ResultCode::Conversion);
}

TEST_F(ADOQueryTest, InsertNeedsAResultOfOneTable)
{
    // A comma list, a join and a select without a table each leave no single table to write to, so
    // Insert refuses.
    for (const char *sql : {"select * from Food F, His_Folio H", "select * from Food F join His_Folio H on F.FD_No=H.FD_No",
                            "select 1 as X"}) {
        SCOPED_TRACE(sql);
        const auto query = OpenQuery(QString::fromUtf8(sql));
        EXPECT_THROW(query->Insert(), EDatabaseError);
    }
}

TEST_F(ADOQueryTest, OneOpenResultTakesManyRows)
{
    namespace T = Tables::CKY_YingYeXiaoShouMingXi;
    const auto query = OpenQuery(QStringLiteral("Select top 0 * from CKY_YingYeXiaoShouMingXi"));
    // 300 rows go through one open result; the elapsed milliseconds are recorded as a test
    // property, not asserted.
    constexpr int rowCount = 300;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rowCount; ++i) {
        query->Insert();
        query->FieldByName(T::CS_ID).SetAsInteger(12);
        // i / 50 + 1 spreads the rows over document ids 1 to 6, fifty rows each.
        query->FieldByName(T::CKYYXS_ID).SetAsInteger(i / 50 + 1);
        query->FieldByName(T::CKHP_ID).SetAsInteger(i);
        query->FieldByName(T::CKYYXSMX_FoodNo).SetAsString(QString::number(i));
        query->FieldByName(T::CKYYXSMX_ChuKuHeJi).SetAsInteger(i % 7);
        query->Post();
    }
    RecordProperty("milliseconds", static_cast<int>(timer.elapsed()));
    EXPECT_EQ(venue.Scalar(QStringLiteral("select count(*) from CKY_YingYeXiaoShouMingXi")).toInt(), rowCount);
    // CKHP_ID takes 0 to 299, so the sum is 300 * 299 / 2 = 44850, confirming that every row was
    // written once.
    EXPECT_EQ(venue.Scalar(QStringLiteral("select sum(CKHP_ID) from CKY_YingYeXiaoShouMingXi")).toLongLong(),
              static_cast<qlonglong>(rowCount) * (rowCount - 1) / 2);
}

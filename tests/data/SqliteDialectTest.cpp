/*
 * Pins how SQL Server statement text is made to run on SQLite. TokenizeSql splits text into typed
 * tokens that join back to the exact input, and TranslateToSqlite rewrites over those tokens. TOP
 * becomes a LIMIT at the end of its select, ISNULL calls become IFNULL, N prefixes go, and
 * bracketed names become double-quoted. Date texts compared with a listed column become the stored
 * form that ParseSqlServerDateText yields, and texts that are no date raise the Conversion code.
 * The VenueDatabase fixture runs the run's own statements, translated, on a seeded venue.
 */
#include "base/Exception.h"
#include "data/SqlTokenizer.h"
#include "data/SqliteDialect.h"
#include "data/ValueConversion.h"
#include "generate/BusinessDate.h"
#include "generate/RunStatements.h"
#include "support/VenueDb.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Readable QString values in failure messages.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The names are lower-case, yet comparisons with MT_Date or mt_DATE are rewritten, so the column
// lookup ignores case.
const QSet<QString> kDateColumns = {QStringLiteral("mt_date"), QStringLiteral("sw_storedate"), QStringLiteral("sw_resumedate")};

// ---- tokenizer ------------------------------------------------------------------------------

TEST(SqlTokenizer, TokensJoinToTheInputExactly)
{
    // Unterminated texts and comments, non-Latin text, trailing spaces and an empty string must
    // all come back whole, so no character is dropped or merged away.
    const QString inputs[] = {
        QStringLiteral("Select top 1 * From His_Master Where MT_Date='2018/12/3'"),
        QStringLiteral("select [a]]b], \"c\"\"d\", N'x''y' -- tail 'quote\r\n/* a /* nested */ b */ 1.5e-3 .5 0x1F <> != <= >= @v #t"),
        QStringLiteral("select 'unterminated"),
        QStringLiteral("/* open comment"),
        QStringLiteral("仓库='接口' ; "),
        QString(),
    };
    for (const QString &input : inputs) {
        QString joined;
        for (const SqlToken &token : TokenizeSql(input))
            joined += token.text;
        EXPECT_EQ(joined, input);
    }
}

TEST(SqlTokenizer, KindsAndTexts)
{
    const auto tokens = TokenizeSql(QStringLiteral("a.[b c]<>N'it''s'--x\n/*1/*2*/3*/-1.5e3"));
    const QList<QPair<SqlTokenKind, QString>> expected = {
        {SqlTokenKind::Identifier, QStringLiteral("a")},
        {SqlTokenKind::Operator, QStringLiteral(".")},
        {SqlTokenKind::QuotedIdentifier, QStringLiteral("[b c]")},
        {SqlTokenKind::Operator, QStringLiteral("<>")},
        {SqlTokenKind::Text, QStringLiteral("N'it''s'")},
        {SqlTokenKind::LineComment, QStringLiteral("--x")},
        {SqlTokenKind::Whitespace, QStringLiteral("\n")},
        {SqlTokenKind::BlockComment, QStringLiteral("/*1/*2*/3*/")},
        {SqlTokenKind::Operator, QStringLiteral("-")},
        {SqlTokenKind::Number, QStringLiteral("1.5e3")},
    };
    ASSERT_EQ(tokens.size(), expected.size());
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, expected[i].first) << i;
        EXPECT_EQ(tokens[i].text, expected[i].second) << i;
        EXPECT_TRUE(tokens[i].terminated) << i;
    }
    // SqlTextValue gives the content of a text token, with the N prefix and the quotes removed and
    // each doubled quote made single.
    EXPECT_EQ(SqlTextValue(tokens[4]), QStringLiteral("it's"));
}

TEST(SqlTokenizer, UnterminatedTokensAreMarked)
{
    // An opener with no closer takes the rest of the input as one token, which is flagged
    // unterminated.
    for (const QString &input : {QStringLiteral("'abc"), QStringLiteral("[abc"), QStringLiteral("\"abc"), QStringLiteral("/* abc")}) {
        const auto tokens = TokenizeSql(input);
        ASSERT_EQ(tokens.size(), 1) << input.toStdString();
        EXPECT_FALSE(tokens[0].terminated) << input.toStdString();
    }
}

// ---- statement rewrites ---------------------------------------------------------------------

struct RewriteCase {
    const char *name;
    const char *in;
    const char *out;
};

// Each case pins the whole output text. LIMIT goes at the end of the select that held TOP: inside
// its parentheses, before a trailing comment or ';', and after the first member of a union. TOP
// (1) and 'top 1*' both give LIMIT 1, while TOP used as a name, TOP PERCENT and WITH TIES stay as
// written. Date texts are rewritten only when they stand alone beside a comparison operator,
// BETWEEN or IN with a listed column, even across comments. Texts inside expressions, function
// calls, quotes or comments are kept.
const RewriteCase kRewriteCases[] = {
    // TOP
    {"top in parentheses and nested selects",
     "select a from (select top 2 b from t order by b) x where c in (select top (1) d from u);",
     "select a from (select b from t order by b LIMIT 2) x where c in (select d from u LIMIT 1);"},
    {"outer and inner top", "SELECT TOP 3 * FROM (SELECT TOP 10 a FROM t)x", "SELECT * FROM (SELECT a FROM t LIMIT 10)x LIMIT 3"},
    {"distinct top", "SELECT DISTINCT TOP 5 a FROM t", "SELECT DISTINCT a FROM t LIMIT 5"},
    {"limit before a trailing comment", "select top 1 a from t -- top 2\n", "select a from t LIMIT 1 -- top 2\n"},
    {"limit before a trailing block comment", "select top 1 a from t/*x*/", "select a from t LIMIT 1/*x*/"},
    {"two statements", "select top 1 a from t; select top 2 b from u", "select a from t LIMIT 1; select b from u LIMIT 2"},
    {"compound select keeps the limit on its first member",
     "select top 1 a from t union select b from u", "select a from t LIMIT 1 union select b from u"},
    {"top without space after the count", "select top 1* from t", "select * from t LIMIT 1"},
    {"column named top", "select top from t", "select top from t"},
    {"bracketed top", "select [top] from t", "select [top] from t"},
    {"top percent is left alone", "select top 10 percent a from t", "select top 10 percent a from t"},
    {"top with ties is left alone", "select top 1 with ties a from t order by a", "select top 1 with ties a from t order by a"},

    // ISNULL
    {"isnull function", "select isnull(a,0), IsNull (b, 1) from t", "select IFNULL(a,0), IFNULL (b, 1) from t"},
    {"isnull as a column name", "select t.isnull, isnull from t", "select t.isnull, isnull from t"},

    // Date texts
    {"qualified column on the left", "where MT.MT_Date='2018/12/3'", "where MT.MT_Date='2018-12-03 00:00:00.000'"},
    {"text on the left", "where '2018/12/3'=MT.MT_Date", "where '2018-12-03 00:00:00.000'=MT.MT_Date"},
    {"text on the left of a bracketed name", "where '2018/12/3' < dbo.His_Master.[MT_Date]",
     "where '2018-12-03 00:00:00.000' < dbo.His_Master.[MT_Date]"},
    {"bracketed column, two-digit year", "where [MT_Date] >= '12/3/18'", "where [MT_Date] >= '2018-12-03 00:00:00.000'"},
    {"any case, N text", "where mt_DATE<>N'20181203'", "where mt_DATE<>'2018-12-03 00:00:00.000'"},
    {"every comparison operator",
     "a.mt_date!='2018/12/3' or mt_date<'2018/12/3' or mt_date>'2018/12/3' or mt_date!<'2018/12/3' or mt_date!>'2018/12/3'",
     "a.mt_date!='2018-12-03 00:00:00.000' or mt_date<'2018-12-03 00:00:00.000' or mt_date>'2018-12-03 00:00:00.000' or "
     "mt_date!<'2018-12-03 00:00:00.000' or mt_date!>'2018-12-03 00:00:00.000'"},
    {"comparison with time", "SW_StoreDate<='2018-12-3 13:05'", "SW_StoreDate<='2018-12-03 13:05:00.000'"},
    {"comments around the operator", "MT_Date /*x*/ = -- y\n '2018/12/3'", "MT_Date /*x*/ = -- y\n '2018-12-03 00:00:00.000'"},
    {"between", "where MT_Date not between '2018/12/1' and '2018/12/3'",
     "where MT_Date not between '2018-12-01 00:00:00.000' and '2018-12-03 00:00:00.000'"},
    {"in list", "where MT_Date in ('2018/12/1','12/3/2018')", "where MT_Date in ('2018-12-01 00:00:00.000','2018-12-03 00:00:00.000')"},
    {"other columns keep their texts", "where F_OutPrintSetNo='2018/12/3' and MT_ID='2018/2/30'",
     "where F_OutPrintSetNo='2018/12/3' and MT_ID='2018/2/30'"},
    {"text inside a larger expression is left alone", "where MT_Date='2018/12/3'+x", "where MT_Date='2018/12/3'+x"},
    {"function of the same name is no column", "where MT_Date('2018/2/30')='2018/2/30'", "where MT_Date('2018/2/30')='2018/2/30'"},
    {"variable", "where MT_Date=@d", "where MT_Date=@d"},

    // Quoted texts and comments pass unchanged.
    {"keywords inside texts and comments",
     "select 'select top 1 x' s, 'ISNULL(a,b)' n /* select top 3 isnull(x) MT_Date='2018/2/30' */ from t -- MT_Date='1/1/18'",
     "select 'select top 1 x' s, 'ISNULL(a,b)' n /* select top 3 isnull(x) MT_Date='2018/2/30' */ from t -- MT_Date='1/1/18'"},
    {"date comparison inside a text", "select 'MT_Date=''2018/2/30''' from t", "select 'MT_Date=''2018/2/30''' from t"},
    {"quote inside a line comment", "select a -- it's\nfrom t where MT_Date='2018/12/3'",
     "select a -- it's\nfrom t where MT_Date='2018-12-03 00:00:00.000'"},
    {"N prefix dropped, content kept", "where SP_Name=N'仓库''s'", "where SP_Name='仓库''s'"},
    {"bracketed name with a doubled bracket", "select [a]]\"b] from t", "select \"a]\"\"b\" from t"},
    {"full join unchanged", "select * from a full join b on a.x=b.x", "select * from a full join b on a.x=b.x"},
    {"unterminated text left for the database", "select top 1 'abc from t", "select top 1 'abc from t"},
};

class TranslateToSqliteTable : public testing::TestWithParam<RewriteCase> {};

// The date-column set here is kDateColumns, so texts compared with MT_ID or F_OutPrintSetNo are
// never rewritten.
TEST_P(TranslateToSqliteTable, Rewrites)
{
    EXPECT_EQ(TranslateToSqlite(QString::fromUtf8(GetParam().in), kDateColumns), QString::fromUtf8(GetParam().out));
}

// Test names come from the case names, with every character that is not a letter or digit turned
// into '_', since GoogleTest allows only those in parameter names.
INSTANTIATE_TEST_SUITE_P(Statements, TranslateToSqliteTable, testing::ValuesIn(kRewriteCases), [](const auto &info) {
    std::string name;
    for (const char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// The run's own statements, as the run sends them for 2018-12-03.
TEST(TranslateToSqlite, TheRunsStatements)
{
    const TDateTime day = InitialBusinessDate();
    // TOP 0 in the two result-shape queries becomes LIMIT 0, which gives an empty result with the
    // table's columns. The unix time in the existing-document check is a number and passes
    // unchanged.
    const struct {
        const char *name;
        QString in;
        const char *out;
    } cases[] = {
        {"parameter check", RunStatements::kParameterCheck, "Select * From ZY_SysPara Where SP_Name='仓库接口模式'"},
        {"business-data check", RunStatements::BusinessDataCheck(SqlDateText(day)),
         "Select * From His_Master Where MT_Date='2018-12-03 00:00:00.000' LIMIT 1"},
        {"existing-document check", RunStatements::ExistingDocumentCheck(DateTimeToUnixTime(day)),
         " Select MX.CKYYXSMX_ID  From CKY_YingYeXiaoShou YYXS,CKY_YingYeXiaoShouMingXi MX Where YYXS.CKYYXS_ID=MX.CKYYXS_ID And "
         "YYXS.CKYYXS_Date=1543813110 LIMIT 1"},
        {"site query", RunStatements::kSiteQuery, " Select SI_CS_ID,SI_CS_Name from Sys_SysInfo"},
        {"empty detail result", RunStatements::kDetailTableQuery, "Select * from CKY_YingYeXiaoShouMingXi LIMIT 0"},
        {"outlet query", RunStatements::kOutletQuery, "Select * from PrintFoodSet where PFS_CangKuID>0"},
        {"empty master result", RunStatements::kMasterTableQuery, "select * from CKY_YingYeXiaoShou LIMIT 0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TranslateToSqlite(c.in, kDateColumns), QString::fromUtf8(c.out)) << c.name;
}

TEST(TranslateToSqlite, NoDateIsAConversionError)
{
    // Each statement must stop the translation: out-of-range days, an empty text, a text with
    // month 13 on the left of the comparison, and a word inside BETWEEN.
    const char *statements[] = {
        "select * from His_Master where MT_Date='2018/2/30'",
        "select * from His_Master where MT_Date=''",
        "select * from His_Master where '13/1/2018'<=MT.MT_Date",
        "select * from StoredWine where SW_ResumeDate between 'today' and '2018/12/3'",
    };
    for (const char *statement : statements) {
        try {
            // The throw comes from TranslateToSqlite itself, before any database sees the
            // statement.
            TranslateToSqlite(QString::fromUtf8(statement), kDateColumns);
            ADD_FAILURE() << "no error for " << statement;
        } catch (const EOleException &e) {
            EXPECT_EQ(e.ErrorCode(), ResultCode::Conversion) << statement;
        }
    }
}

// ---- date texts -----------------------------------------------------------------------------

struct DateCase {
    const char *text;
    const char *stored;
};

// Year-first texts read as year, month, day, and year-last texts read as month, day, year. A
// two-digit year below 50 lands in 20xx and one of 50 or above in 19xx, so 49 gives 2049 and 50
// gives 1950. Eight and six digits read as yyyymmdd and yymmdd. Fractions are padded to three
// digits, so .5 gives .500, and spaces around the text are dropped. Dates from 1753-01-01 through
// 9999-12-31 23:59:59.999 are accepted.
const DateCase kDateCases[] = {
    {"2018/12/3", "2018-12-03 00:00:00.000"},
    {"2018-12-3", "2018-12-03 00:00:00.000"},
    {"2018.12.03", "2018-12-03 00:00:00.000"},
    {"12/3/18", "2018-12-03 00:00:00.000"},
    {"12/3/2018", "2018-12-03 00:00:00.000"},
    {"12-3-2018", "2018-12-03 00:00:00.000"},
    {"12.3.2018", "2018-12-03 00:00:00.000"},
    {"1/2/49", "2049-01-02 00:00:00.000"},
    {"1/2/50", "1950-01-02 00:00:00.000"},
    {"1/2/00", "2000-01-02 00:00:00.000"},
    {"1/2/99", "1999-01-02 00:00:00.000"},
    {"20181203", "2018-12-03 00:00:00.000"},
    {"181203", "2018-12-03 00:00:00.000"},
    {"2018/12/3 13:05", "2018-12-03 13:05:00.000"},
    {"2018/12/3 9:05:07", "2018-12-03 09:05:07.000"},
    {"12/3/18 23:59:59.997", "2018-12-03 23:59:59.997"},
    {"20181203 1:02:03.5", "2018-12-03 01:02:03.500"},
    {"2018/12/3   12:58:30.47", "2018-12-03 12:58:30.470"},
    {"2018-12-03T12:58:30.475", "2018-12-03 12:58:30.475"},
    {"2018-12-03 00:00:00.000", "2018-12-03 00:00:00.000"},
    {"  2018/12/3  ", "2018-12-03 00:00:00.000"},
    {"2016/2/29", "2016-02-29 00:00:00.000"},
    {"2000/2/29", "2000-02-29 00:00:00.000"},
    {"1753/1/1", "1753-01-01 00:00:00.000"},
    {"9999/12/31 23:59:59.999", "9999-12-31 23:59:59.999"},
};

TEST(ParseSqlServerDateText, EveryForm)
{
    for (const DateCase &c : kDateCases) {
        try {
            // An exception for one case is recorded and the loop goes on with the rest.
            EXPECT_EQ(ParseSqlServerDateText(QString::fromUtf8(c.text)), QString::fromUtf8(c.stored)) << c.text;
        } catch (const Exception &e) {
            ADD_FAILURE() << c.text << ": " << e.what();
        }
    }
}

struct InvalidDateCase {
    const char *text;
    int nativeError; // 241: no date form; 242: out of range
};

// Code 241 covers shapes that no form accepts, such as seven digits, mixed separators, a T after a
// slashed date, four fraction digits or a lone hour. Code 242 covers well-formed texts with a
// field out of range, such as February 30, month 13 or 0, day 0, hour 24, minute or second 60, or
// the year 1752. It also covers 1900-02-29, since 1900 is not a leap year while 2000 is.
const InvalidDateCase kInvalidDates[] = {
    {"", 241},
    {"   ", 241},
    {"abc", 241},
    {"2018/12", 241},
    {"2018/12/3 12", 241},
    {"2018/12/3T12:00", 241},
    {"12/3/018", 241},
    {"2018/12-3", 241},
    {"2018/12/3 12:00:00.1234", 241},
    {"2018/12/3 noon", 241},
    {"2018/12/3 12:00 x", 241},
    {"1812030", 241},
    {"2018/2/30", 242},
    {"2018/13/1", 242},
    {"13/1/2018", 242},
    {"2018/0/1", 242},
    {"2018/1/0", 242},
    {"2018/4/31", 242},
    {"1900/2/29", 242},
    {"1752/12/31", 242},
    {"2018/12/3 24:00", 242},
    {"2018/12/3 12:60", 242},
    {"2018/12/3 12:00:60", 242},
};

TEST(ParseSqlServerDateText, InvalidDatesAreConversionErrors)
{
    for (const InvalidDateCase &c : kInvalidDates) {
        try {
            const QString stored = ParseSqlServerDateText(QString::fromUtf8(c.text));
            ADD_FAILURE() << "'" << c.text << "' gave " << stored.toStdString();
        } catch (const EOleException &e) {
            EXPECT_EQ(e.ErrorCode(), ResultCode::Conversion) << c.text;
            EXPECT_EQ(e.NativeError(), c.nativeError) << c.text;
            EXPECT_TRUE(e.SqlState().isEmpty()) << c.text;
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
    // The full message text is pinned on one failing input.
    try {
        ParseSqlServerDateText(QStringLiteral("garbage"));
    } catch (const EOleException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Conversion failed when converting date and/or time from character string."));
    }
}

// ---- the run's statements on the shipped venue schema ---------------------------------------

// Rows in a venue made from db/sqlite/venue.sql, whose columns come in an order of their own.
const char *const kVenueRows[] = {
    "INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')",
    "INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (7, '总店')",
    "INSERT INTO PrintFoodSet (PFS_No, PFS_Name, PFS_CangKuID) VALUES ('A''1', '吧台', 3), ('B', '厨房', 4), ('Z', '空', 5),"
    " ('X', '不关联', 0)",
    "INSERT INTO His_Master (MT_ID, MT_Date) VALUES (1, '2018-12-03 00:00:00.000'), (2, '2018-12-02 00:00:00.000')",
    "INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode) VALUES ('F1', '啤酒', 0, 101),"
    " ('F2', '红酒', 0, 102), ('F3', '模式1', 1, 103), ('F4', '无编码', 0, 0), ('F5', '白酒', 0, 105), ('F6', '抵消', 0, 106),"
    " ('F7', '抵消存酒', 0, 107)",
    // F1 at A'1 on the day: one line of every kind.
    "INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag, F_IfPackChild, F_AutoFreed, F_FreeType) VALUES"
    " (1,'F1','A''1',2,'N',0,0,0), (1,'F1','A''1',1,'N',1,0,0), (1,'F1','A''1',1,'F',0,1,0), (1,'F1','A''1',1,'F',0,0,0),"
    " (1,'F1','A''1',1,'F',0,0,1), (1,'F1','A''1',1,'F',0,0,2), (1,'F1','A''1',1,'F',0,0,3), (1,'F1','A''1',1,'E',0,0,0),"
    " (1,'F1','A''1',1,'S',0,0,0), (1,'F1','A''1',5,'P',0,0,0), (1,'F1','A''1',1,'F',0,0,4)",
    // Lines that must change nothing: another outlet, another day, unlinked items.
    "INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag) VALUES"
    " (1,'F1','B',9,'N'), (2,'F1','A''1',9,'N'), (1,'F3','A''1',7,'N'), (1,'F4','A''1',7,'N'),"
    " (1,'F2','A''1',3,'N'), (1,'F6','A''1',2,'N'), (1,'F6','A''1',-2,'N'), (1,'F7','A''1',1,'N'), (1,'F7','A''1',-1,'N')",
    "INSERT INTO StoredWine (FD_No, SW_Quantity, SW_StorePrintSetNo, SW_StoreDate, SW_OpenedFlag, SW_Resumed, SW_ResumeDate) VALUES"
    " ('F2', 4, 'A''1', '2018-12-01 09:00:00.000', 0, 0, NULL),"
    " ('F5', 3, 'A''1', '2018-12-03 00:00:00.000', 0, 0, NULL),"
    " ('F5', 10, 'A''1', '2018-12-04 00:00:00.000', 0, 0, NULL),"
    " ('F5', 1, 'A''1', '2018-11-01 00:00:00.000', 0, 1, '2018-12-05 00:00:00.000'),"
    " ('F5', 100, 'A''1', '2018-11-01 00:00:00.000', 0, 1, '2018-12-02 00:00:00.000'),"
    " ('F5', 50, 'A''1', '2018-11-01 00:00:00.000', 1, 0, NULL),"
    " ('F7', 2, 'A''1', '2018-11-01 00:00:00.000', 0, 0, NULL),"
    " ('F2', 30, 'B', '2018-11-01 00:00:00.000', 0, 0, NULL)",
    "INSERT INTO CKY_YingYeXiaoShou (CS_ID, CK_ID, CKYYXS_Date) VALUES (7, 3, 1543813110)",
    "INSERT INTO CKY_YingYeXiaoShouMingXi (CKYYXS_ID, CS_ID, CKHP_ID) VALUES (1, 7, 101)",
};

// Seeds a venue made from the shipped schema with kVenueRows and gathers its date columns the way
// the SQLite provider does. Translation here therefore rewrites the same columns it would in a
// run.
class VenueDatabase : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char *statement : kVenueRows)
            m_venue.Exec(QString::fromUtf8(statement));
        // The columns declared as dates, gathered as the SQLite provider gathers them.
        QSqlQuery columns(m_venue.Database());
        ASSERT_TRUE(columns.exec(QStringLiteral("SELECT c.name, c.type FROM sqlite_master AS m, pragma_table_info(m.name) AS c "
                                                "WHERE m.type = 'table'")));
        while (columns.next()) {
            if (ClassifyDeclaredType(columns.value(1).toString()) == ColumnKind::DateTime)
                m_dateColumns.insert(columns.value(0).toString().toLower());
        }
        // Without mt_date in the set, the business-data checks would compare their texts
        // unrewritten, so the fixture stops here.
        ASSERT_TRUE(m_dateColumns.contains(QStringLiteral("mt_date")));
    }

    // Every row of the translated statement, each as column name -> value text; the names of
    // the result columns, in their order, go to `columns` when it is given.
    QList<QMap<QString, QString>> Rows(const QString &sqlServerText, QStringList *columns = nullptr)
    {
        // A translation error throws out of Rows. A failed exec is recorded as a failure and gives
        // no rows, so a test expecting an empty result still fails.
        const QString sql = TranslateToSqlite(sqlServerText, m_dateColumns);
        QSqlQuery query(m_venue.Database());
        query.setForwardOnly(true);
        QList<QMap<QString, QString>> rows;
        if (!query.exec(sql)) {
            ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
            return rows;
        }
        // Column names come from the record before any row is read, so they are listed even for an
        // empty result.
        if (columns) {
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i)
                *columns << record.fieldName(i);
        }
        while (query.next()) {
            QMap<QString, QString> row;
            const QSqlRecord record = query.record();
            // Values are compared as text, so integers read as '7' and a NULL reads as an empty
            // string.
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i), query.value(i).toString());
            rows.append(row);
        }
        return rows;
    }

    TVenueDb m_venue;
    QSet<QString> m_dateColumns;
};

const TDateTime kDay = InitialBusinessDate(); // 2018-12-03

TEST_F(VenueDatabase, CheckQueriesRun)
{
    const auto parameter = Rows(RunStatements::kParameterCheck);
    ASSERT_EQ(parameter.size(), 1);
    EXPECT_EQ(parameter[0].value(QStringLiteral("SP_Value")), QStringLiteral("1"));

    // The check finds His_Master row 1, which is dated 2018-12-03; row 2 is a day earlier.
    EXPECT_EQ(Rows(RunStatements::BusinessDataCheck(SqlDateText(kDay))).size(), 1);
    // Date texts of other forms that SQL Server reads as the same day.
    for (const QString &dateText : {QStringLiteral("'2018/12/3'"), QStringLiteral("'2018-12-3'"), QStringLiteral("'12/3/18'")})
        EXPECT_EQ(Rows(RunStatements::BusinessDataCheck(dateText)).size(), 1) << dateText.toStdString();
    // 2018-12-04 has no master row, so the check finds nothing.
    EXPECT_TRUE(Rows(RunStatements::BusinessDataCheck(SqlDateText(PickDay(kDay, 2018, 12, 4)))).isEmpty());

    // The seeded document's date equals the run's unix time for the day, as the translated
    // statement above shows; a day later finds none.
    EXPECT_EQ(Rows(RunStatements::ExistingDocumentCheck(DateTimeToUnixTime(kDay))).size(), 1);
    EXPECT_TRUE(Rows(RunStatements::ExistingDocumentCheck(DateTimeToUnixTime(PickDay(kDay, 2018, 12, 4)))).isEmpty());

    const auto site = Rows(RunStatements::kSiteQuery);
    ASSERT_EQ(site.size(), 1);
    EXPECT_EQ(site[0].value(QStringLiteral("SI_CS_ID")), QStringLiteral("7"));

    // The two TOP 0 queries give no rows at all.
    EXPECT_TRUE(Rows(RunStatements::kMasterTableQuery).isEmpty());
    EXPECT_TRUE(Rows(RunStatements::kDetailTableQuery).isEmpty());
    // Outlets A'1, B and Z have PFS_CangKuID above 0, and X, with 0, is left out.
    EXPECT_EQ(Rows(RunStatements::kOutletQuery).size(), 3);
}

TEST_F(VenueDatabase, AggregationQueryGivesTheOutletsRows)
{
    QStringList resultColumns;
    // The outlet number A'1 contains a quote, and every seeded line for the day is at that outlet.
    auto rows = Rows(RunStatements::OutletSalesQuery(SqlDateText(kDay), QStringLiteral("A'1")), &resultColumns);
    // Rows are sorted by item so the comparison does not depend on the query's own order.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.value("FD_No") < b.value("FD_No"); });

    // The names that the detail rows read are the result's columns, in the result's order.
    QStringList columns;
    for (const char *column : RunStatements::OutletSales::Columns)
        columns << QLatin1String(column);
    EXPECT_EQ(resultColumns, columns);

    // F3, F4 and F6 get no row, and F1's lines at outlet B or on 2018-12-02 add nothing. F5 and F7
    // appear with zero in every sales column and a count only in the last column.
    const QList<QStringList> expected = {
        {"F1", "啤酒", "101", "2", "1", "1", "2", "1", "1", "1", "1", "11", "0"},
        {"F2", "红酒", "102", "3", "0", "0", "0", "0", "0", "0", "0", "3", "4"},
        {"F5", "白酒", "105", "0", "0", "0", "0", "0", "0", "0", "0", "0", "4"},
        {"F7", "抵消存酒", "107", "0", "0", "0", "0", "0", "0", "0", "0", "0", "2"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].keys().size(), columns.size());
        for (qsizetype c = 0; c < columns.size(); ++c)
            EXPECT_EQ(rows[r].value(columns[c]), expected[r][c]) << "row " << r << " column " << columns[c].toStdString();
    }
}

TEST_F(VenueDatabase, AggregationQueryFollowsTheOutletAndTheDay)
{
    // Outlet Z has no lines and no stored wine, so the query gives no rows.
    EXPECT_TRUE(Rows(RunStatements::OutletSalesQuery(SqlDateText(kDay), QStringLiteral("Z"))).isEmpty());
    // On 2018-11-30 there are no lines; both F5 entries taken out later were still held, F2 was not yet stored.
    const auto earlier = Rows(RunStatements::OutletSalesQuery(SqlDateText(PickDay(kDay, 2018, 11, 30)), QStringLiteral("A'1")));
    QStringList items;
    for (const auto &row : earlier)
        items << row.value("FD_No") + QLatin1Char('=') + row.value("CunJiuKuCun");
    items.sort();
    // On 2018-11-30, F5 holds the 1 and the 100 stored on 2018-11-01, since they were taken out on
    // 2018-12-05 and 2018-12-02, which makes 101. The 3 and the 10 were stored later, and the
    // opened 50 is not counted.
    EXPECT_EQ(items, (QStringList{"F5=101", "F7=2"}));
}

TEST_F(VenueDatabase, CompoundSelectWithTopIsRejectedNotMisread)
{
    // LIMIT lands after the first member of the union, which SQLite refuses, so exec fails rather
    // than limiting a different set of rows.
    const QString sql = TranslateToSqlite(QStringLiteral("select top 1 FD_No from Food union select FD_No from StoredWine"), m_dateColumns);
    QSqlQuery query(m_venue.Database());
    EXPECT_FALSE(query.exec(sql));
}

} // namespace

/*
 * Checks how SQL Server statement text is rewritten for SQLite, and then runs the rewritten
 * statements against a real venue file. The tokenizer tests check that tokens join back to the
 * input exactly, with their kinds, values and unterminated flags. A table of rewrite cases
 * compares TranslateToSqlite's output text for text against the fixed catalogue kColumns. Date
 * texts are parsed to one stored form, and bad ones raise conversion errors with native codes. The
 * VenueDatabase fixture fills a venue, reads its catalogue as the provider does, and runs the
 * run's statements under other stored date forms, padded texts and query plans. The SQLite library
 * version is also checked against a minimum.
 */
#include "base/Exception.h"
#include "data/SqlTokenizer.h"
#include "data/SqlScript.h"
#include "data/sqlite/SqliteBlankBound.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/SqliteDialect.h"
#include "data/sqlite/SqliteStatement.h"
#include "data/ValueConversion.h"
#include "generate/BusinessDate.h"
#include "generate/RunStatements.h"
#include "support/VenueDb.h"
#include "data/sqlite/SqliteSchema.h"
#include "data/sqlite/SqliteVersion.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

// The columns of the venue's tables, declared as a venue file may declare them.
SqliteColumns VenueColumns()
{
    // The catalogue passed to every rewrite case. The expected outputs below show how each
    // declared type changes the rewrite: DATETIME names get date rewrites, text names get ranges
    // with RTRIM collation, and INTEGER or NUMERIC names are left alone.
    SqliteColumns columns;
    // Comparisons of these three names with a text literal become the EQUALS_DAY or IN_DATE_FORM
    // expansions defined below.
    for (const char *name : {"MT_Date", "SW_StoreDate", "SW_ResumeDate"})
        columns.Add(QString::fromLatin1(name), QStringLiteral("DATETIME"));
    // Equality of these names with a literal becomes a text range plus a collation test, as in the
    // case "other columns keep their texts".
    for (const char *name : {"SP_Name", "FD_No", "FD_Name", "MT_ID", "F_Flag", "F_OutPrintSetNo", "SW_StorePrintSetNo", "PFS_No"})
        columns.Add(QString::fromLatin1(name), QStringLiteral("VARCHAR(20)"));
    // Comparisons on integer columns are not rewritten; see the case "numbers and numeric columns
    // are left alone".
    for (const char *name : {"CKYYXS_ID", "CKYYXS_Date", "PFS_CangKuID", "F_IfPackChild", "FD_WaveInterFaceCode"})
        columns.Add(QString::fromLatin1(name), QStringLiteral("INTEGER"));
    // A NUMERIC type is also numeric, so the HAVING Sum(F_Quantity) <> 0 in the "group by" case
    // stays as written.
    columns.Add(QStringLiteral("F_Quantity"), QStringLiteral("NUMERIC(18,4)"));
    // An empty declared type: in the rewrite cases, Untyped gets a range against a literal but
    // only COLLATE RTRIM against another column.
    columns.Add(QStringLiteral("Untyped"), QString());
    // A name of text in one table and of a number in another counts as neither.
    columns.Add(QStringLiteral("Code"), QStringLiteral("CHAR(4)"));
    // This second Add uses the same name with a different type. The expected outputs treat Code
    // exactly as Untyped is treated.
    columns.Add(QStringLiteral("Code"), QStringLiteral("INT"));
    // Records that a table has an index on a column. Join rewrites add range terms only towards a
    // side whose table is indexed on that column: Food is indexed on FD_No but His_Folio is not,
    // so only FD.FD_No gets the range in the "ranges only towards an index" case.
    columns.AddIndexed(QStringLiteral("Food"), QStringLiteral("FD_No"));
    columns.AddIndexed(QStringLiteral("His_Master"), QStringLiteral("MT_ID"));
    // Both His_Master and His_Folio are indexed on MT_ID, so an MT_ID join gets the ranges in both
    // directions, the full JOIN expansion.
    columns.AddIndexed(QStringLiteral("His_Folio"), QStringLiteral("MT_ID"));
    return columns;
}

// Built once when the program starts, and shared read-only by every rewrite test.
const SqliteColumns kColumns = VenueColumns();

// ---- tokenizer ------------------------------------------------------------------------------

TEST(SqlTokenizer, TokensJoinToTheInputExactly)
{
    // Together these cover every token kind, an unterminated text, an unterminated comment,
    // non-Latin text and empty input.
    const QString inputs[] = {
        QStringLiteral("Select top 1 * From His_Master Where MT_Date='2018/12/3'"),
        QStringLiteral("select [a]]b], \"c\"\"d\", N'x''y' -- tail 'quote\r\n/* a /* nested */ b */ 1.5e-3 .5 0x1F <> != <= >= @v #t"),
        QStringLiteral("select 'unterminated"),
        QStringLiteral("/* open comment"),
        QStringLiteral("仓库='接口' ; "),
        QString(),
    };
    // Joining the token texts must give back the input character for character, whitespace and
    // comments included. Rewrites splice tokens, and that only works if the tokenizer drops
    // nothing.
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
    // The input has no blanks, so the newline is the only whitespace token, and the list holds
    // exactly ten tokens.
    ASSERT_EQ(tokens.size(), expected.size());
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].kind, expected[i].first) << i;
        EXPECT_EQ(tokens[i].text, expected[i].second) << i;
        // Every token in this input is closed, the nested comment included.
        EXPECT_TRUE(tokens[i].terminated) << i;
    }
    // Index 4 is the N text: SqlTextValue drops the N prefix and the outer quotes and turns the
    // doubled quote into one, so N'it''s' gives it's.
    EXPECT_EQ(SqlTextValue(tokens[4]), QStringLiteral("it's"));
}

TEST(SqlTokenizer, UnterminatedTokensAreMarked)
{
    // Each input opens a quote, a bracket, a double quote or a block comment and never closes it.
    for (const QString &input : {QStringLiteral("'abc"), QStringLiteral("[abc"), QStringLiteral("\"abc"), QStringLiteral("/* abc")}) {
        const auto tokens = TokenizeSql(input);
        // The whole unclosed rest is one token, flagged as unterminated, not broken into further
        // tokens.
        ASSERT_EQ(tokens.size(), 1) << input.toStdString();
        EXPECT_FALSE(tokens[0].terminated) << input.toStdString();
    }
}

// ---- statement rewrites ---------------------------------------------------------------------

struct RewriteCase : NamedCase {
    // The SQL Server text as the run would send it.
    const char *in;
    // The exact SQLite text expected back; spacing and keyword case are part of the comparison.
    const char *out;
};

// The rewritten date comparisons, spelled out once.
#define FORMS(day)                                                                                                    \
    "'" day "','" day " 00:00','" day " 00:00:00','" day " 00:00:00.0','" day " 00:00:00.00','" day " 00:00:00.000','" day \
    "T00:00','" day "T00:00:00','" day "T00:00:00.0','" day "T00:00:00.00','" day "T00:00:00.000'"
// Equality with a day becomes a text range from day up to day~ that an index on the column can
// serve, plus an IN list of every stored spelling of that day's midnight. The list covers blank or
// T separators, minutes, seconds, and 0 to 3 fraction digits. '~' sorts above digits, blank and
// 'T', so every time on that day falls below the upper bound.
#define EQUALS_DAY(column, day) "(" column " >= '" day "' AND " column " < '" day "~' AND " column " IN (" FORMS(day) "))"
// Brings a stored text to the full 23-character form. T becomes a blank, and the missing tail is
// cut from ' 00:00:00.000' starting at length-9. A 16-character minute text takes position 7 on,
// ':00.000'. A 10-character day text takes the whole tail. A 23-character text takes nothing.
#define VALUE(column) "(replace(" column ",'T',' ')||substr(' 00:00:00.000',length(" column ")-9))"
// Only text values of length 10, 16, 19, 21, 22 or 23 whose normalised form fits the digit pattern
// count as dates. Numbers, blobs, offsets, leading blanks and four fraction digits (24 characters)
// all fail, so such rows never compare as dates.
#define IN_DATE_FORM(column)                                                                                           \
    "typeof(" column ")='text' AND length(" column ") IN (10,16,19,21,22,23) AND " VALUE(column)                      \
    " GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]'"
// A text join that ignores trailing blanks: the RTRIM collation test decides equality. The four
// ranges, from rtrim of the other side up to blank_bound of it, let the planner use an index on
// either side. likelihood(x,0.01) tells SQLite's planner each term holds for few rows, without
// changing its value.
#define JOIN(a, b)                                                                                                     \
    "(NOT (" a " <> " b " COLLATE RTRIM) AND likelihood(" a " >= rtrim(" b "),0.01) AND likelihood(" a " < blank_bound(" b "),0.01) AND " \
    "likelihood(" b " >= rtrim(" a "),0.01) AND likelihood(" b " < blank_bound(" a "),0.01))"

// TOP n becomes LIMIT n at the end of its own select, before any trailing comment, and stays on
// the first member of a compound select. TOP with PERCENT or WITH TIES, and names spelled top or
// isnull, are kept. A text literal on the left is moved to the right. < gets only the upper bound,
// > only the lower bound, and <> no range. Comparisons inside larger expressions only gain COLLATE
// RTRIM on the final text. Trailing blanks of a literal are trimmed before the '!' bound: '01  '
// gives >= '01' AND < '01!'.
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
    {"qualified column on the left", "where MT.MT_Date='2018/12/3'", "where " EQUALS_DAY("MT.MT_Date", "2018-12-03")},
    {"text on the left", "where '2018/12/3'=MT.MT_Date", "where " EQUALS_DAY("MT.MT_Date", "2018-12-03")},
    {"text on the left of a bracketed name", "where '2018/12/3' < dbo.His_Master.[MT_Date]",
     "where (dbo.His_Master.[MT_Date] >= '2018-12-03' AND " IN_DATE_FORM("dbo.His_Master.[MT_Date]") " AND "
     VALUE("dbo.His_Master.[MT_Date]") " > '2018-12-03 00:00:00.000')"},
    {"bracketed column, two-digit year", "where [MT_Date] >= '12/3/18'", "where ([MT_Date] >= '2018-12-03' AND " IN_DATE_FORM("[MT_Date]") " AND " VALUE("[MT_Date]") " >= '2018-12-03 00:00:00.000')"},
    {"any case, N text", "where mt_DATE<>N'20181203'", "where (" IN_DATE_FORM("mt_DATE") " AND " VALUE("mt_DATE") " <> '2018-12-03 00:00:00.000')"},
    {"every comparison operator",
     "a.mt_date!='2018/12/3' or mt_date<'2018/12/3' or mt_date>'2018/12/3' or mt_date!<'2018/12/3' or mt_date!>'2018/12/3'",
     "(" IN_DATE_FORM("a.mt_date") " AND " VALUE("a.mt_date") " <> '2018-12-03 00:00:00.000') or "
     "(mt_date < '2018-12-03~' AND " IN_DATE_FORM("mt_date") " AND " VALUE("mt_date") " < '2018-12-03 00:00:00.000') or "
     "(mt_date >= '2018-12-03' AND " IN_DATE_FORM("mt_date") " AND " VALUE("mt_date") " > '2018-12-03 00:00:00.000') or "
     "(mt_date >= '2018-12-03' AND " IN_DATE_FORM("mt_date") " AND " VALUE("mt_date") " >= '2018-12-03 00:00:00.000') or "
     "(mt_date < '2018-12-03~' AND " IN_DATE_FORM("mt_date") " AND " VALUE("mt_date") " <= '2018-12-03 00:00:00.000')"},
    {"comparison with time", "SW_StoreDate<='2018-12-3 13:05'", "(SW_StoreDate < '2018-12-03~' AND " IN_DATE_FORM("SW_StoreDate") " AND " VALUE("SW_StoreDate") " <= '2018-12-03 13:05:00.000')"},
    {"comments around the operator", "MT_Date /*x*/ = -- y\n '2018/12/3'", EQUALS_DAY("MT_Date", "2018-12-03")},
    {"between", "where MT_Date not between '2018/12/1' and '2018/12/3'",
     "where (" IN_DATE_FORM("MT_Date") " AND " VALUE("MT_Date") " NOT BETWEEN '2018-12-01 00:00:00.000' AND '2018-12-03 00:00:00.000')"},
    {"in list", "where MT_Date in ('2018/12/1','12/3/2018')", "where (MT_Date >= '2018-12-01' AND MT_Date < '2018-12-03~' AND MT_Date IN (" FORMS("2018-12-01") "," FORMS("2018-12-03") "))"},
    {"other columns keep their texts", "where F_OutPrintSetNo='2018/12/3' and MT_ID='2018/2/30'",
     "where (F_OutPrintSetNo >= '2018/12/3' AND F_OutPrintSetNo < '2018/12/3!' AND NOT (F_OutPrintSetNo <> '2018/12/3' COLLATE RTRIM)) and "
     "(MT_ID >= '2018/2/30' AND MT_ID < '2018/2/30!' AND NOT (MT_ID <> '2018/2/30' COLLATE RTRIM))"},
    {"text inside a larger expression is left alone", "where MT_Date='2018/12/3'+x", "where MT_Date='2018/12/3'+x"},
    {"function of the same name is no column", "where MT_Date('2018/2/30')='2018/2/30'", "where MT_Date('2018/2/30')='2018/2/30' COLLATE RTRIM"},
    {"variable", "where MT_Date=@d", "where MT_Date=@d"},

    // Trailing blanks
    {"flag inside CASE", "Sum(Case When (F.F_Flag='N') And (F_IfPackChild=0) Then F_Quantity else 0 end) XS",
     "Sum(Case When (F.F_Flag='N' COLLATE RTRIM) And (F_IfPackChild=0) Then F_Quantity else 0 end) XS"},
    {"inequality", "where (F.F_Flag<>'P')", "where (F.F_Flag<>'P' COLLATE RTRIM)"},
    {"outlet in WHERE keeps its index", "where (F.F_OutPrintSetNo='01  ')",
     "where ((F.F_OutPrintSetNo >= '01' AND F.F_OutPrintSetNo < '01!' AND NOT (F.F_OutPrintSetNo <> '01' COLLATE RTRIM)))"},
    {"join in WHERE keeps the indexes", "Where (FD.FD_No=F.FD_No) And (F.MT_ID=MT.MT_ID)",
     "Where (" JOIN("FD.FD_No", "F.FD_No") ") And (" JOIN("F.MT_ID", "MT.MT_ID") ")"},
    {"join of tables unknown", "from a full join b on a.FD_No = b.FD_No", "from a full join b on (NOT (a.FD_No <> b.FD_No COLLATE RTRIM))"},
    {"ranges only towards an index",
     "From Food FD,His_Folio F,His_Master MT Where (FD.FD_No=F.FD_No) And (F.MT_ID=MT.MT_ID)",
     "From Food FD,His_Folio F,His_Master MT Where ((NOT (FD.FD_No <> F.FD_No COLLATE RTRIM) AND likelihood(FD.FD_No >= rtrim(F.FD_No),0.01)"
     " AND likelihood(FD.FD_No < blank_bound(F.FD_No),0.01))) And (" JOIN("F.MT_ID", "MT.MT_ID") ")"},
    {"no range into a subquery", "from (select FD_No from Food) x join Food y on x.FD_No = y.FD_No",
     "from (select FD_No from Food) x join Food y on (NOT (x.FD_No <> y.FD_No COLLATE RTRIM) AND likelihood(y.FD_No >= rtrim(x.FD_No),0.01)"
     " AND likelihood(y.FD_No < blank_bound(x.FD_No),0.01))"},
    {"group by", "Group By FD.FD_No,FD.FD_Name,FD.FD_WaveInterFaceCode HAVING Sum(F_Quantity) <> 0",
     "Group By FD.FD_No COLLATE RTRIM,FD.FD_Name COLLATE RTRIM,FD.FD_WaveInterFaceCode HAVING Sum(F_Quantity) <> 0"},
    {"numbers and numeric columns are left alone", "where F_IfPackChild=0 and YYXS.CKYYXS_ID=MX.CKYYXS_ID and PFS_CangKuID>'0' and 'a'=1",
     "where F_IfPackChild=0 and YYXS.CKYYXS_ID=MX.CKYYXS_ID and PFS_CangKuID>'0' and 'a'=1"},
    {"untyped and mixed columns: no range between two columns", "where Untyped='x' and Code='y' and Untyped=FD_No and Code=FD_No",
     "where (Untyped >= 'x' AND Untyped < 'x!' AND NOT (Untyped <> 'x' COLLATE RTRIM)) and (Code >= 'y' AND Code < 'y!' AND NOT (Code <> 'y' COLLATE RTRIM))"
     " and (NOT (Untyped <> FD_No COLLATE RTRIM)) and (NOT (Code <> FD_No COLLATE RTRIM))"},
    {"unknown names and explicit collations", "where XS.Total = 'a' COLLATE NOCASE and q = 'b' and 'c' = upper(q)",
     "where XS.Total = 'a' COLLATE NOCASE and q = 'b' COLLATE RTRIM and 'c' COLLATE RTRIM = upper(q)"},
    {"texts in a list and between", "where F_Flag in ('N','F') and FD_No not between 'a' and 'b'",
     "where NOT (F_Flag COLLATE RTRIM NOT IN ('N','F')) and FD_No COLLATE RTRIM not between 'a' and 'b'"},
    {"text and text", "select case when 'a'='a ' then 1 end", "select case when 'a'='a ' COLLATE RTRIM then 1 end"},
    {"comparison inside a larger expression", "where F_Flag||'x'='Nx' and FD_No='1'+1", "where F_Flag||'x'='Nx' COLLATE RTRIM and FD_No='1'+1"},

    // Quoted texts and comments pass unchanged.
    {"keywords inside texts and comments",
     "select 'select top 1 x' s, 'ISNULL(a,b)' n /* select top 3 isnull(x) MT_Date='2018/2/30' */ from t -- MT_Date='1/1/18'",
     "select 'select top 1 x' s, 'ISNULL(a,b)' n /* select top 3 isnull(x) MT_Date='2018/2/30' */ from t -- MT_Date='1/1/18'"},
    {"date comparison inside a text", "select 'MT_Date=''2018/2/30''' from t", "select 'MT_Date=''2018/2/30''' from t"},
    {"quote inside a line comment", "select a -- it's\nfrom t where MT_Date='2018/12/3'",
     "select a -- it's\nfrom t where " EQUALS_DAY("MT_Date", "2018-12-03")},
    {"N prefix dropped, content kept", "where SP_Name=N'仓库''s'", "where (SP_Name >= '仓库''s' AND SP_Name < '仓库''s!' AND NOT (SP_Name <> '仓库''s' COLLATE RTRIM))"},
    {"bracketed name with a doubled bracket", "select [a]]\"b] from t", "select \"a]\"\"b\" from t"},
    {"full join unchanged", "select * from a full join b on a.x=b.x", "select * from a full join b on a.x=b.x"},
    {"unterminated text left for the database", "select top 1 'abc from t", "select top 1 'abc from t"},
};

// Holds no state; each RewriteCase becomes one test.
class TranslateToSqliteTable : public testing::TestWithParam<RewriteCase> {};

TEST_P(TranslateToSqliteTable, Rewrites)
{
    // The output must match as whole text, so any change in the rewriter's spacing or keyword case
    // shows up here.
    EXPECT_EQ(TranslateToSqlite(QString::fromUtf8(GetParam().in), kColumns), QString::fromUtf8(GetParam().out));
}

// Each test is named through CaseName from the case's NamedCase part.
INSTANTIATE_TEST_SUITE_P(Statements, TranslateToSqliteTable, testing::ValuesIn(kRewriteCases), CaseName());

// The run's own statements, as the run sends them for 2018-12-03.
TEST(TranslateToSqlite, TheRunsStatements)
{
    // The run's first business day. The existing-document check passes this day as Unix seconds,
    // and CKYYXS_Date is an INTEGER column, so that comparison stays as written.
    const TDateTime day = InitialBusinessDate();
    // Some inputs are built at run time from the day, so in is a QString while out stays a plain
    // literal.
    const struct {
        const char *name;
        QString in;
        const char *out;
    } cases[] = {
        {"parameter check", RunStatements::kParameterCheck,
         "Select * From ZY_SysPara Where (SP_Name >= '仓库接口模式' AND SP_Name < '仓库接口模式!' AND NOT (SP_Name <> '仓库接口模式' COLLATE RTRIM))"},
        {"business-data check", RunStatements::BusinessDataCheck(SqlDateText(day)),
         "Select * From His_Master Where " EQUALS_DAY("MT_Date", "2018-12-03") " LIMIT 1"},
        {"existing-document check", RunStatements::ExistingDocumentCheck(DateTimeToUnixTime(day)),
         " Select MX.CKYYXSMX_ID  From CKY_YingYeXiaoShou YYXS,CKY_YingYeXiaoShouMingXi MX Where YYXS.CKYYXS_ID=MX.CKYYXS_ID And "
         "YYXS.CKYYXS_Date=1543813110 LIMIT 1"},
        {"site query", RunStatements::kSiteQuery, " Select SI_CS_ID,SI_CS_Name from Sys_SysInfo"},
        {"empty detail result", RunStatements::kDetailTableQuery, "Select * from CKY_YingYeXiaoShouMingXi LIMIT 0"},
        {"outlet query", RunStatements::kOutletQuery, "Select * from PrintFoodSet where PFS_CangKuID>0"},
        {"empty master result", RunStatements::kMasterTableQuery, "select * from CKY_YingYeXiaoShou LIMIT 0"},
    };
    // Here the parameter check gets the text range, the business-data check gets the day expansion
    // and a LIMIT, and the outlet query's PFS_CangKuID>0 stays numeric.
    for (const auto &c : cases)
        EXPECT_EQ(TranslateToSqlite(c.in, kColumns), QString::fromUtf8(c.out)) << c.name;
}

#undef FORMS
#undef EQUALS_DAY
#undef VALUE
#undef IN_DATE_FORM
#undef JOIN

// Unbalanced statements (values are spliced in as text, so any shape can arrive) come back in
// finite time; this one once sent the scan of the FROM clause round for ever.
TEST(TranslateToSqlite, FinishesOnUnbalancedParentheses)
{
    // Each statement ends inside an open parenthesis or subquery. The first also mixes comments,
    // FULL JOIN and ISNULL.
    const char *statements[] = {
        "SELECT ISNULL(XS.FD_No,CJ.FD_No) FD_No From (Select 1 /* c */ -- x\n) XS Full Join (SELECT 12",
        "select * from (select * from t",
        "select * from t join (select 1",
        "select * from (",
    };
    // Only requires that translation returns without throwing; the text it returns is not checked.
    for (const char *statement : statements)
        EXPECT_NO_THROW((void)TranslateToSqlite(QString::fromUtf8(statement), kColumns)) << statement;
}

TEST(TranslateToSqlite, NoDateIsAConversionError)
{
    // Each literal is compared with a date column but fits no accepted date form or range: a day
    // past the month's end, an empty text, a month of 13 in a month-first form, or a word in a
    // BETWEEN.
    const char *statements[] = {
        "select * from His_Master where MT_Date='2018/2/30'",
        "select * from His_Master where MT_Date=''",
        "select * from His_Master where '13/1/2018'<=MT.MT_Date",
        "select * from StoredWine where SW_ResumeDate between 'today' and '2018/12/3'",
    };
    // The error must come from TranslateToSqlite itself, before any database sees the statement.
    for (const char *statement : statements) {
        try {
            TranslateToSqlite(QString::fromUtf8(statement), kColumns);
            ADD_FAILURE() << "no error for " << statement;
        } catch (const EOleException &e) {
            // Exceptions of other types are not caught here and end the test as failures.
            EXPECT_EQ(e.ErrorCode(), ResultCode::Conversion) << statement;
        }
    }
}

// ---- date texts -----------------------------------------------------------------------------

struct DateCase {
    // The literal as written in a SQL Server statement.
    const char *text;
    // The 23-character stored form that the rewritten comparisons use.
    const char *stored;
};

// Accepted forms: year-first with /, - or . as separators, month-first with a two- or four-digit
// year, and 8- or 6-digit compact forms. An optional time may carry up to three fraction digits,
// padded to milliseconds. T is accepted only in the dashed ISO form, and surrounding blanks are
// trimmed. Two-digit years 00 to 49 become 20xx, and 50 to 99 become 19xx. Years run from 1753 to
// 9999, and leap days are checked by the century rule.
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

// Runs every accepted form through the parser and compares with its stored text.
TEST(ParseSqlServerDateText, EveryForm)
{
    for (const DateCase &c : kDateCases) {
        try {
            // A refused form throws; catching it reports the text and message, and the loop goes
            // on to the next case.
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

// The 241 cases are malformed: an hour alone, T after a slash form, a three-digit year, mixed
// separators, four fraction digits, trailing words, seven digits. The 242 cases are well formed
// but out of range: day 30 of February, month 0 or 13, day 0, day 31 of April, 1900's February 29,
// a year below 1753, hour 24, minute or second 60.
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
    // Each refusal must be an EOleException with the Conversion code, the listed native code, an
    // empty SqlState and a message.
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
    // Pins the exact message wording on one input.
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

// Reads the live file's column names, declared types and indexes through ReadSqliteColumns, as the
// provider does.
SqliteColumns ColumnsOf(const TSqliteConnection &connection)
{
    return ReadSqliteColumns(connection);
}

// The rows of a statement as the SQLite provider reads them; a refusal fails the test.
ResultSet ReadAll(const TSqliteConnection &connection, const QString &sql)
{
    // Any EOleException is turned into a test failure that names the SQL. An empty ResultSet is
    // returned so the caller sees no rows and carries on.
    try {
        return TSqliteStatement(connection, sql).ReadAll();
    } catch (const EOleException &error) {
        ADD_FAILURE() << sql.toStdString() << ": " << error.what();
        return {};
    }
}

// The members are built in declaration order, so m_venue exists before m_connection opens its
// path.
class VenueDatabase : public testing::Test {
protected:
    // blank_bound must be on the connection before any rewritten join runs through it. The rows
    // then go in untranslated, since they are already SQLite, and the catalogue is read once at
    // the end.
    void SetUp() override
    {
        // The function that the rewritten joins call, as the provider installs it.
        InstallBlankBound(m_connection.Handle());
        for (const char *statement : kVenueRows)
            m_venue.Exec(QString::fromUtf8(statement));
        // The columns and their types, gathered as the SQLite provider gathers them.
        m_columns = ColumnsOf(m_connection);
        // Stops the test early if the catalogue did not see MT_Date as a date column. As checked
        // here, the dates set holds names in lower case.
        ASSERT_TRUE(m_columns.dates.contains(QStringLiteral("mt_date")));
    }

    // Every row of the translated statement, each as column name -> value text; the names of
    // the result columns, in their order, go to `columns` when it is given.
    QList<QMap<QString, QString>> Rows(const QString &sqlServerText, QStringList *columns = nullptr)
    {
        // Read again each time, as the provider does when the schema changes: tests add tables.
        const QString sql = TranslateToSqlite(sqlServerText, ColumnsOf(m_connection));
        // The SQL is read through the program's own connection, so blank_bound is available to it.
        const ResultSet result = ReadAll(m_connection, sql);
        // Column names are appended, not replaced, onto what the caller passes in.
        if (columns)
            *columns << result.columns;
        QList<QMap<QString, QString>> rows;
        // A null value turns into an empty text through QVariant::toString. A repeated column name
        // keeps only its last value in the map.
        for (const QVector<QVariant> &values : result.rows) {
            QMap<QString, QString> row;
            for (int i = 0; i < result.columns.size(); ++i)
                row.insert(result.columns.at(i), values.at(i).toString());
            rows.append(row);
        }
        return rows;
    }

    // Runs SQLite text as it is, without translation; used to reshape data and add tables.
    void Execute(const QString &sql) { m_venue.Exec(sql); }

    // Must stay declared before m_connection, which reads its Path while being built.
    TVenueDb m_venue;
    // The program's kind of connection, beside the venue's own look at the file.
    TSqliteConnection m_connection{m_venue.Path(), TSqliteConnection::Access::ExistingReadWrite};
    // Taken once in SetUp. Rows reads the catalogue again on each call instead of using this.
    SqliteColumns m_columns;
};

// Shared by the fixture tests as the run's business day.
const TDateTime kDay = InitialBusinessDate(); // 2018-12-03

TEST_F(VenueDatabase, CheckQueriesRun)
{
    // The single parameter row is found through the rewritten text comparison.
    const auto parameter = Rows(RunStatements::kParameterCheck);
    ASSERT_EQ(parameter.size(), 1);
    EXPECT_EQ(parameter[0].value(QStringLiteral("SP_Value")), QStringLiteral("1"));

    // Finds master row 1 through the day expansion; row 2 is dated the day before.
    EXPECT_EQ(Rows(RunStatements::BusinessDataCheck(SqlDateText(kDay))).size(), 1);
    // Date texts of other forms that SQL Server reads as the same day.
    for (const QString &dateText : {QStringLiteral("'2018/12/3'"), QStringLiteral("'2018-12-3'"), QStringLiteral("'12/3/18'")})
        EXPECT_EQ(Rows(RunStatements::BusinessDataCheck(dateText)).size(), 1) << dateText.toStdString();
    // The next day has no master row.
    EXPECT_TRUE(Rows(RunStatements::BusinessDataCheck(SqlDateText(PickDay(kDay, 2018, 12, 4)))).isEmpty());

    // Matches only if DateTimeToUnixTime of the day equals the number inserted into
    // CKY_YingYeXiaoShou in kVenueRows.
    EXPECT_EQ(Rows(RunStatements::ExistingDocumentCheck(DateTimeToUnixTime(kDay))).size(), 1);
    EXPECT_TRUE(Rows(RunStatements::ExistingDocumentCheck(DateTimeToUnixTime(PickDay(kDay, 2018, 12, 4)))).isEmpty());

    const auto site = Rows(RunStatements::kSiteQuery);
    ASSERT_EQ(site.size(), 1);
    EXPECT_EQ(site[0].value(QStringLiteral("SI_CS_ID")), QStringLiteral("7"));

    // The master and detail queries end in LIMIT 0, so they return no rows even though each table
    // holds one.
    EXPECT_TRUE(Rows(RunStatements::kMasterTableQuery).isEmpty());
    EXPECT_TRUE(Rows(RunStatements::kDetailTableQuery).isEmpty());
    // PFS_CangKuID>0 keeps the outlets A'1, B and Z; X has 0.
    EXPECT_EQ(Rows(RunStatements::kOutletQuery).size(), 3);
}

TEST_F(VenueDatabase, AggregationQueryGivesTheOutletsRows)
{
    QStringList resultColumns;
    // The outlet code contains a quote, so OutletSalesQuery must double it inside the statement.
    auto rows = Rows(RunStatements::OutletSalesQuery(SqlDateText(kDay), QStringLiteral("A'1")), &resultColumns);
    // The statement's row order is not checked, so the rows are sorted by item first.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.value("FD_No") < b.value("FD_No"); });

    // The names that the detail rows read are the result's columns, in the result's order.
    QStringList columns;
    for (const char *column : RunStatements::OutletSales::Columns)
        columns << QLatin1String(column);
    EXPECT_EQ(resultColumns, columns);

    // F1 counts 11 in ShuLiang: every line on the day at A'1 except the 5 units flagged P. F5
    // holds 4: the 3 stored on the day plus the 1 taken out only later. F6's quantities cancel and
    // it holds nothing, so it has no row. F7's quantities also cancel, but it keeps a row for its
    // held stock of 2. F3's mode 1 and F4's code 0 keep them out.
    const QList<QStringList> expected = {
        {"F1", "啤酒", "101", "2", "1", "1", "2", "1", "1", "1", "1", "11", "0"},
        {"F2", "红酒", "102", "3", "0", "0", "0", "0", "0", "0", "0", "3", "4"},
        {"F5", "白酒", "105", "0", "0", "0", "0", "0", "0", "0", "0", "0", "4"},
        {"F7", "抵消存酒", "107", "0", "0", "0", "0", "0", "0", "0", "0", "0", "2"},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Each row must hold exactly the listed columns, no more.
        EXPECT_EQ(rows[r].keys().size(), columns.size());
        for (qsizetype c = 0; c < columns.size(); ++c)
            EXPECT_EQ(rows[r].value(columns[c]), expected[r][c]) << "row " << r << " column " << columns[c].toStdString();
    }
}

TEST_F(VenueDatabase, AggregationQueryFollowsTheOutletAndTheDay)
{
    // Outlet Z has no lines and no stored stock, so it gives no rows.
    EXPECT_TRUE(Rows(RunStatements::OutletSalesQuery(SqlDateText(kDay), QStringLiteral("Z"))).isEmpty());
    // On 2018-11-30 there are no lines; both F5 entries taken out later were still held, F2 was not yet stored.
    const auto earlier = Rows(RunStatements::OutletSalesQuery(SqlDateText(PickDay(kDay, 2018, 11, 30)), QStringLiteral("A'1")));
    QStringList items;
    for (const auto &row : earlier)
        items << row.value("FD_No") + QLatin1Char('=') + row.value("CunJiuKuCun");
    items.sort();
    EXPECT_EQ(items, (QStringList{"F5=101", "F7=2"}));
}

// ---- dates in any of SQLite's text forms ----------------------------------------------------

// The aggregation's rows, sorted, each as FD_No|FD_Name|...|CunJiuKuCun.
QStringList AggregationLines(const QList<QMap<QString, QString>> &rows)
{
    // The thirteen result columns in result order; CunJiuKuCun is field 12 counting from 0, which
    // the section calls below pick out.
    const char *const columns[] = {"FD_No", "FD_Name", "FD_WaveInterFaceCode", "XS", "TCP", "GSS", "JLS",
                                   "HYKS", "HYCZS", "JFDH", "CJDH", "ShuLiang", "CunJiuKuCun"};
    QStringList lines;
    for (const auto &row : rows) {
        QStringList values;
        for (const char *column : columns)
            values << row.value(QString::fromLatin1(column));
        lines << values.join(QLatin1Char('|'));
    }
    lines.sort();
    return lines;
}

// The same day's rows as in the aggregation test, in AggregationLines form.
const QStringList kOutletRowsOnTheDay = {
    "F1|啤酒|101|2|1|1|2|1|1|1|1|11|0",
    "F2|红酒|102|3|0|0|0|0|0|0|0|3|4",
    "F5|白酒|105|0|0|0|0|0|0|0|0|0|4",
    "F7|抵消存酒|107|0|0|0|0|0|0|0|0|0|2",
};

struct StoredForm {
    const char *name;
    const char *expression; // of the stored 'YYYY-MM-DD HH:MM:SS.SSS' in %1, keeping its datetime
};

// Each expression writes the stored 23-character text into a shorter form with the same moment.
// For 09:00:00.000, Minutes sees substr from 18 equal to '00.000' and keeps the first 16
// characters. TenthsOfSeconds keeps 21 characters when the last two digits are 00. A NULL stays
// NULL, since the CASE falls through to the value.
const StoredForm kStoredForms[] = {
    {"Day", "CASE WHEN substr(%1,12)='00:00:00.000' THEN substr(%1,1,10) ELSE %1 END"},
    {"Minutes", "CASE WHEN substr(%1,18)='00.000' THEN substr(%1,1,16) ELSE %1 END"},
    {"Seconds", "CASE WHEN substr(%1,21)='000' THEN substr(%1,1,19) ELSE %1 END"},
    {"Milliseconds", "%1"},
    {"TenthsOfSeconds", "CASE WHEN substr(%1,22)='00' THEN substr(%1,1,21) ELSE %1 END"},
    {"TSeconds", "replace(CASE WHEN substr(%1,21)='000' THEN substr(%1,1,19) ELSE %1 END,' ','T')"},
    {"TMinutes", "replace(CASE WHEN substr(%1,18)='00.000' THEN substr(%1,1,16) ELSE %1 END,' ','T')"},
};

struct DateFormCase : NamedCase {
    const char *table;
    const char *column;
    StoredForm form;
};

// Three columns times seven forms gives 21 cases, each named column_form.
std::vector<DateFormCase> DateFormCases()
{
    std::vector<DateFormCase> cases;
    for (const auto &[table, column] : {std::pair{"His_Master", "MT_Date"}, std::pair{"StoredWine", "SW_StoreDate"},
                                        std::pair{"StoredWine", "SW_ResumeDate"}})
        for (const StoredForm &form : kStoredForms)
            cases.push_back({std::string(column) + "_" + form.name, table, column, form});
    return cases;
}

// Adds test parameters to the venue fixture, so every form starts from freshly inserted rows.
class DateForms : public VenueDatabase, public testing::WithParamInterface<DateFormCase> {};

TEST_P(DateForms, BillStoreAndResumeDatesCompareAsDates)
{
    const DateFormCase &c = GetParam();
    // The form's %1 is filled with the column name before the outer arg calls. The UPDATE has no
    // WHERE, so it rewrites every row of the table.
    Execute(QStringLiteral("UPDATE %1 SET %2 = %3")
                .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.column),
                     QString::fromLatin1(c.form.expression).arg(QString::fromLatin1(c.column))));
    // The compact date text must still find the day's master row in the new stored form.
    EXPECT_EQ(Rows(QStringLiteral("Select top 1 * From His_Master Where MT_Date='20181203'")).size(), 1);
    // The full aggregation must come out the same as with the stored form.
    EXPECT_EQ(AggregationLines(Rows(RunStatements::OutletSalesQuery(QStringLiteral("'20181203'"), QStringLiteral("A'1")))), kOutletRowsOnTheDay);
    // Stored 2018-12-01 09:00: held at noon, not yet at 08:59.
    const auto stock = [&](const char *dateText) {
        // Keeps each item with its held stock, field 12 of the line.
        QStringList held;
        for (const QString &line : AggregationLines(Rows(RunStatements::OutletSalesQuery(QString::fromLatin1(dateText), QStringLiteral("A'1")))))
            held << line.section(QLatin1Char('|'), 0, 0) + QLatin1Char('=') + line.section(QLatin1Char('|'), 12, 12);
        return held;
    };
    // The time comparison works in every form, minute-only and T forms included: F2 stored at
    // 09:00 is held at noon.
    EXPECT_EQ(stock("'2018-12-01 12:00'"), (QStringList{"F2=4", "F5=101", "F7=2"}));
    // Before 09:00 on that day, F2 is not yet stored.
    EXPECT_EQ(stock("'2018-12-01 08:59'"), (QStringList{"F5=101", "F7=2"}));
}

INSTANTIATE_TEST_SUITE_P(EveryForm, DateForms, testing::ValuesIn(DateFormCases()), CaseName());

TEST_F(VenueDatabase, StoredValuesInNoDateFormMatchNoDate)
{
    // None of these stored values passes IN_DATE_FORM: a zone offset, a trailing letter, compact
    // digits, an integer, day first, four fraction digits, a leading blank, and a blob.
    for (const char *value : {"'2018-12-03 00:00:00+08:00'", "'2018-12-03x'", "'20181203'", "20181203", "'03/12/2018'",
                              "'2018-12-03 00:00:00.0000'", "' 2018-12-03'", "X'323031382D31322D3033'"}) {
        // Only row 1 changes; row 2 stays on the day before.
        Execute(QStringLiteral("UPDATE His_Master SET MT_Date = %1 WHERE MT_ID = 1").arg(QString::fromLatin1(value)));
        // The stored value no longer matches the day's text.
        EXPECT_TRUE(Rows(QStringLiteral("Select top 1 * From His_Master Where MT_Date='20181203'")).isEmpty()) << value;
        // Row 2 is exactly midnight of the day before, so > excludes it, and row 1 matches no
        // date; both queries are therefore empty.
        EXPECT_TRUE(Rows(QStringLiteral("Select top 1 * From His_Master Where MT_Date>'20181202'")).isEmpty()) << value;
    }
    // Stock stored on no date is not held; stock taken out on no date is not held either.
    Execute(QStringLiteral("UPDATE StoredWine SET SW_StoreDate = 'soon' WHERE FD_No = 'F2'"));
    // The F5 unit taken out later loses its resume date, so of the earlier 101 only the 100
    // remains held.
    Execute(QStringLiteral("UPDATE StoredWine SET SW_ResumeDate = 'later' WHERE SW_ResumeDate = '2018-12-05 00:00:00.000'"));
    QStringList held;
    for (const QString &line : AggregationLines(Rows(RunStatements::OutletSalesQuery(QStringLiteral("'20181130'"), QStringLiteral("A'1")))))
        held << line.section(QLatin1Char('|'), 0, 0) + QLatin1Char('=') + line.section(QLatin1Char('|'), 12, 12);
    EXPECT_EQ(held, (QStringList{"F5=100", "F7=2"}));
}

// ---- trailing blanks --------------------------------------------------------------------------

TEST_F(VenueDatabase, TrailingBlanksDoNotCountLeadingBlanksAndLetterCaseDo)
{
    // Two trailing blanks appended to the name are ignored by the rewritten comparison.
    Execute(QStringLiteral("UPDATE ZY_SysPara SET SP_Name = SP_Name || '  '"));
    EXPECT_EQ(Rows(QStringLiteral("Select * From ZY_SysPara Where SP_Name='仓库接口模式'")).size(), 1);
    // A leading blank is not ignored: the name no longer matches.
    Execute(QStringLiteral("UPDATE ZY_SysPara SET SP_Name = ' ' || SP_Name"));
    EXPECT_TRUE(Rows(QStringLiteral("Select * From ZY_SysPara Where SP_Name='仓库接口模式'")).isEmpty());

    // Padding on every text the aggregation compares, joins or groups changes none of its rows.
    Execute(QStringLiteral("UPDATE His_Folio SET F_Flag = F_Flag || ' ', F_OutPrintSetNo = F_OutPrintSetNo || '  ', FD_No = FD_No || ' '"));
    Execute(QStringLiteral("UPDATE StoredWine SET SW_StorePrintSetNo = SW_StorePrintSetNo || ' ', FD_No = FD_No || '   '"));
    // The outlet code passed in also carries a trailing blank.
    EXPECT_EQ(AggregationLines(Rows(RunStatements::OutletSalesQuery(QStringLiteral("'20181203'"), QStringLiteral("A'1 ")))), kOutletRowsOnTheDay);

    // Lower-case flags no longer match the upper-case literals. F1's flag columns drop to 0, and
    // ShuLiang counts all 16 units, the 5 formerly flagged P included.
    Execute(QStringLiteral("UPDATE His_Folio SET F_Flag = lower(F_Flag)"));
    EXPECT_EQ(AggregationLines(Rows(RunStatements::OutletSalesQuery(QStringLiteral("'20181203'"), QStringLiteral("A'1")))).value(0),
              QStringLiteral("F1|啤酒|101|0|0|0|0|0|0|0|0|16|0"));
}

// SQLite 3.40 serves a = b COLLATE RTRIM from an automatic index built without the collation, and
// misses the rows; small tables without indexes make the planner build one.
TEST_F(VenueDatabase, JoinsIgnoreTrailingBlanksWhateverThePlanner)
{
    // These tables come after SetUp; Rows reads the catalogue again, so both K columns count as
    // text.
    Execute(QStringLiteral("CREATE TABLE T1 (K VARCHAR(10), V INTEGER)"));
    Execute(QStringLiteral("CREATE TABLE T2 (K CHAR(10), W INTEGER)"));
    Execute(QStringLiteral("INSERT INTO T1 VALUES ('a ', 1), ('b', 2), ('c', 3)"));
    // 'a ' against 'a' and 'b' against 'b  ' must match; 'c' against ' c' must not, since its
    // blank leads.
    Execute(QStringLiteral("INSERT INTO T2 VALUES ('a', 10), ('b  ', 20), (' c', 30)"));
    QStringList pairs;
    for (const auto &row : Rows(QStringLiteral("select T1.V, T2.W from T1, T2 where T1.K = T2.K")))
        pairs << row.value(QStringLiteral("V")) + QLatin1Char('-') + row.value(QStringLiteral("W"));
    pairs.sort();
    EXPECT_EQ(pairs, (QStringList{"1-10", "2-20"}));
    // The rewritten IN matches 'a' and 'b  ' in T2.
    EXPECT_EQ(Rows(QStringLiteral("select * from T2 where K in ('a', 'b')")).size(), 2);
}

// ---- index use --------------------------------------------------------------------------------

// The statements of the run on a file with the venue schema and its indexes: every look-up by
// outlet, item, bill and date goes through an index; no table is scanned whole and no index
// made up on the fly.
TEST(VenueIndexes, TheRunsLookUpsUseTheVenuesIndexes)
{
    // A fresh folder for a file built from the shipped schema, not from the fixture.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The inner block closes the connection before dir removes the folder.
        const TSqliteConnection db(dir.filePath(QStringLiteral("venue.db")), TSqliteConnection::Access::CreateReadWrite);
        InstallBlankBound(db.Handle());
        // SALESDOCS_SOURCE_DIR is supplied by the build and points at the source tree.
        QFile schema(QStringLiteral(SALESDOCS_SOURCE_DIR "/db/sqlite/venue.sql"));
        ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
        // Each statement of the script runs through ReadAll, so a statement that fails also fails
        // the test.
        for (const QString &statement : SplitSqlScript(QString::fromUtf8(schema.readAll())))
            ReadAll(db, statement);
        // Read after the schema is built, so the index list is included.
        const SqliteColumns columns = ColumnsOf(db);
        // EXPLAIN QUERY PLAN's fourth column (index 3) is the detail text. The lines are joined
        // with newlines so the checks can match across lines.
        const auto plan = [&](const QString &sql) {
            QStringList details;
            for (const QVector<QVariant> &row : ReadAll(db, QStringLiteral("EXPLAIN QUERY PLAN ") + TranslateToSqlite(sql, columns)).rows)
                details << row.value(3).toString();
            return details.join(QLatin1Char('\n'));
        };

        const QString check = plan(QStringLiteral("Select top 1 * From His_Master Where MT_Date='20181203'"));
        // The day expansion's text range must be served by the date index.
        EXPECT_TRUE(check.contains(QLatin1String("USING INDEX IX_His_Master_MT_Date"))) << check.toStdString();

        const QString outlet = plan(RunStatements::OutletSalesQuery(QStringLiteral("'20181203'"), QStringLiteral("01")));
        for (const char *expected : {"SEARCH FD USING INDEX sqlite_autoindex_Food_1", "SEARCH SW USING INDEX IX_StoredWine_SW_StorePrintSetNo"})
            EXPECT_TRUE(outlet.contains(QLatin1String(expected))) << expected << "\n" << outlet.toStdString();
        // Either index on His_Folio is accepted for F.
        EXPECT_TRUE(outlet.contains(QLatin1String("SEARCH F USING INDEX IX_His_Folio_F_OutPrintSetNo"))
                    || outlet.contains(QLatin1String("SEARCH F USING INDEX IX_His_Folio_MT_ID")))
            << outlet.toStdString();
        // A newline is appended so "SCAN F\n" also matches a last line and never matches SCAN FD.
        for (const char *scan : {"SCAN F\n", "SCAN FD", "SCAN MT", "SCAN SW"})
            EXPECT_FALSE((outlet + QLatin1Char('\n')).contains(QLatin1String(scan))) << scan << "\n" << outlet.toStdString();
        // The only indexes made up on the fly are those on the keys of the FULL JOIN's two
        // materialised halves, one for each direction: none on a venue table.
        EXPECT_EQ(outlet.count(QLatin1String("AUTOMATIC")), outlet.count(QLatin1String("AUTOMATIC COVERING INDEX (join key=?)")))
            << outlet.toStdString();
        // Exactly two of the automatic indexes are LEFT-JOIN ones.
        EXPECT_EQ(outlet.count(QLatin1String("AUTOMATIC COVERING INDEX (join key=?) LEFT-JOIN")), 2) << outlet.toStdString();
    }
}

// ---- the library's version ---------------------------------------------------------------------

TEST(SqliteVersion, AnOlderLibraryIsRefusedNamingBothVersions)
{
    // Version numbers are encoded as major*1000000 + minor*1000 + patch. 3039000 is 3.39.0, the
    // lowest accepted, and a newer one and the running library both pass.
    EXPECT_NO_THROW(RequireSqliteVersion(3039000));
    EXPECT_NO_THROW(RequireSqliteVersion(3045001));
    EXPECT_NO_THROW(RequireSqliteVersion(sqlite3_libversion_number()));
    try {
        // 3.31.1 is below the minimum and must be refused.
        RequireSqliteVersion(3031001);
        ADD_FAILURE() << "3.31.1 was taken";
    } catch (const EOleException &error) {
        // The refusal uses the Fail code, not Conversion, and the message names both versions.
        EXPECT_EQ(error.ErrorCode(), ResultCode::Fail);
        EXPECT_EQ(error.Message(),
                  QStringLiteral("The SQLite library is version 3.31.1, but the statements need SQLite 3.39.0 or later (FULL JOIN)"));
    }
}

TEST_F(VenueDatabase, CompoundSelectWithTopIsRejectedNotMisread)
{
    // The TOP on the first member becomes LIMIT 1 before UNION, as in the rewrite table.
    const QString sql = TranslateToSqlite(QStringLiteral("select top 1 FD_No from Food union select FD_No from StoredWine"), m_columns);
    // SQLite refuses to prepare the compound, so the statement throws instead of returning rows.
    EXPECT_THROW(TSqliteStatement(m_connection, sql).ReadAll(), EOleException);
}

} // namespace

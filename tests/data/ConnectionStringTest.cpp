/*
 * Tests TConnectionString, which parses "key=value;" text into an ordered list of pairs, finds
 * keys ignoring case and blanks, and composes the list back into text. Parse unquotes values and
 * reports unreadable text as EDatabaseError with a message that gives a 1-based character
 * position. Compose quotes a value only where Parse would need it, so composing and parsing again
 * returns the same pairs. SetValue and Remove edit the list in place, keeping positions and the
 * first spelling of each key.
 */
#include "data/ConnectionString.h"
#include "base/Exception.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>


namespace {

using Pairs = QList<QPair<QString, QString>>;

const QString kBuiltIn = QStringLiteral("Provider=SQLOLEDB;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;Initial Catalog=zysys;Data Source=.");
const QString kStored = QStringLiteral("Provider=SQLOLEDB.1;Password=lkjhgfdsazxcv;Persist Security Info=True;User ID=sa;Initial Catalog=DaVev;Data Source=.");

TEST(TConnectionString, SystemStringsReadAndComposeUnchanged)
{
    const TConnectionString builtIn = TConnectionString::Parse(kBuiltIn);
    EXPECT_EQ(builtIn.Pairs(), (Pairs{{"Provider", "SQLOLEDB"},
                                      {"Password", "lkjhgfdsazxcv"},
                                      {"Persist Security Info", "True"},
                                      {"User ID", "sa"},
                                      {"Initial Catalog", "zysys"},
                                      {"Data Source", "."}}));
    EXPECT_EQ(builtIn.Compose(), kBuiltIn);

    const TConnectionString stored = TConnectionString::Parse(kStored);
    EXPECT_EQ(stored.Value(QStringLiteral("provider")), QStringLiteral("SQLOLEDB.1"));
    EXPECT_EQ(stored.Value(QStringLiteral("INITIAL CATALOG")), QStringLiteral("DaVev"));
    EXPECT_EQ(stored.Compose(), kStored);
}

// The case's first field is its description, from which CaseName builds each test name.
struct ParseCase : NamedCase {
    const char *text;
    Pairs pairs;
};

// Inside quotes a doubled quote is one character: "a;b""c=d" reads as a;b"c=d. With a repeated
// key, the last value wins but stays at the first key's position and spelling: User ID=a;...;user
// id=b gives User ID=b first.
const ParseCase kParseCases[] = {
    {"password in double quotes with semicolon, quote and equals", "Password=\"a;b\"\"c=d\";User ID=sa",
     {{"Password", "a;b\"c=d"}, {"User ID", "sa"}}},
    {"password in single quotes", "Password='it''s;x' ;User ID=sa", {{"Password", "it's;x"}, {"User ID", "sa"}}},
    {"double quote inside single quotes", "Password='say \"hi\"'", {{"Password", "say \"hi\""}}},
    {"quote inside an unquoted value", "Password=pa'ss\"w", {{"Password", "pa'ss\"w"}}},
    {"blanks around keys and values", "  Provider = SQLite ;\tData Source =  /tmp/venue one.db  ",
     {{"Provider", "SQLite"}, {"Data Source", "/tmp/venue one.db"}}},
    {"blanks kept inside quotes", "Password=\"  padded  \"", {{"Password", "  padded  "}}},
    {"equals sign inside an unquoted value", "Extended Properties=a=b", {{"Extended Properties", "a=b"}}},
    {"last of repeated keys wins at the first position", "User ID=a;Password=1;user id=b",
     {{"User ID", "b"}, {"Password", "1"}}},
    {"empty segments ignored", ";;Provider=SQLite;; ;Data Source=a.db;", {{"Provider", "SQLite"}, {"Data Source", "a.db"}}},
    {"empty value", "Password=;User ID=sa", {{"Password", ""}, {"User ID", "sa"}}},
    {"unknown keys kept", "Foo Bar=baz;Provider=X;Workstation ID=PC1", {{"Foo Bar", "baz"}, {"Provider", "X"}, {"Workstation ID", "PC1"}}},
    {"empty text", "", {}},
    {"non-ASCII value", "Initial Catalog=营业库", {{"Initial Catalog", "营业库"}}},
};

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, ReadsPairsAndSurvivesComposeAndParse)
{
    const TConnectionString parsed = TConnectionString::Parse(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(parsed.Pairs(), GetParam().pairs);
    const QString composed = parsed.Compose();
    // Composed text parsed again must give the same pairs, whatever quoting Compose chose.
    EXPECT_EQ(TConnectionString::Parse(composed).Pairs(), GetParam().pairs) << composed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseTable, testing::ValuesIn(kParseCases), CaseName());

TEST(TConnectionString, UnreadableTextIsAnErrorThatSaysWhereInChinese)
{
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"Password=\"abc", "连接字符串第 10 个字符处的引号没有结束"},
        {"Password='abc;User ID=sa", "连接字符串第 10 个字符处的引号没有结束"},
        {"Provider=SQLite;Data Source", "连接字符串中的 \"Data Source\" 缺少 \"=\""},
        {"Provider=SQLite;garbage;", "连接字符串中的 \"garbage\" 缺少 \"=\""},
        {"=x", "连接字符串第 1 个字符处有值而没有键名"},
        {"Password=\"a\"b", "连接字符串第 13 个字符处，引号括起的值后面还有多余的文字"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            TConnectionString::Parse(QString::fromUtf8(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError &error) {
            EXPECT_EQ(error.Message().toStdString(), c.message);
        }
    }
}

// Compose uses double quotes for a value with ';', '=', a single quote or blanks at either end,
// and single quotes for a value that has a double quote but no single one. A value with both kinds
// uses double quotes with the inner ones doubled; an empty value stays bare.
TEST(TConnectionString, ComposeQuotesOnlyWhereNeeded)
{
    struct {
        const char *value;
        const char *composed;
    } cases[] = {
        {"plain", "K=plain"},
        {"a;b", "K=\"a;b\""},
        {"a=b", "K=\"a=b\""},
        {"it's", "K=\"it's\""},
        {"say \"hi\"", "K='say \"hi\"'"},
        {"both ' and \"", "K=\"both ' and \"\"\""},
        {" lead", "K=\" lead\""},
        {"trail ", "K=\"trail \""},
        {"", "K="},
    };
    for (const auto &c : cases) {
        TConnectionString cs;
        cs.SetValue(QStringLiteral("K"), QString::fromUtf8(c.value));
        EXPECT_EQ(cs.Compose(), QString::fromUtf8(c.composed));
        EXPECT_EQ(TConnectionString::Parse(cs.Compose()).Value(QStringLiteral("k")), QString::fromUtf8(c.value));
    }
}

TEST(TConnectionString, EditingKeepsPositionsAndSpelling)
{
    // SetValue on an existing key matches it ignoring case and keeps the stored spelling
    // "Password"; a new key is appended at the end; removing an absent key does nothing.
    TConnectionString cs = TConnectionString::Parse(kBuiltIn);
    cs.SetValue(QStringLiteral("password"), QStringLiteral("new;one"));
    cs.SetValue(QStringLiteral("Connect Timeout"), QStringLiteral("30"));
    cs.Remove(QStringLiteral("PERSIST SECURITY INFO"));
    cs.Remove(QStringLiteral("Not There"));
    EXPECT_EQ(cs.Compose(), QStringLiteral("Provider=SQLOLEDB;Password=\"new;one\";User ID=sa;Initial Catalog=zysys;Data Source=.;Connect Timeout=30"));
    // Contains trims the key and ignores case, and Value of an absent key returns an empty string.
    EXPECT_TRUE(cs.Contains(QStringLiteral(" user id ")));
    EXPECT_FALSE(cs.Contains(QStringLiteral("Persist Security Info")));
    EXPECT_EQ(cs.Value(QStringLiteral("Persist Security Info")), QString());

    // A key containing '=' or ';', or made only of blanks, could not be parsed back, so SetValue
    // throws.
    EXPECT_THROW(cs.SetValue(QStringLiteral("a=b"), QStringLiteral("x")), EDatabaseError);
    EXPECT_THROW(cs.SetValue(QStringLiteral("a;b"), QStringLiteral("x")), EDatabaseError);
    EXPECT_THROW(cs.SetValue(QStringLiteral("  "), QStringLiteral("x")), EDatabaseError);
}

} // namespace

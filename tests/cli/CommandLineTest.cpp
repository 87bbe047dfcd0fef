// The command's options and what it makes of a day's result, in-process with a given clock.
#include "cli/CommandLine.h"
#include "cli/DayRun.h"
#include "base/Exception.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Parse passes this as today, so relative days resolve the same on every run.
const QDate kToday(2024, 3, 1);  // yesterday is a leap day

// An empty environment by default means no connection variable is set.
CommandLine Parse(QStringList args, const QProcessEnvironment &environment = QProcessEnvironment())
{
    args.prepend(QStringLiteral("salesdocs-cli"));
    return ParseCommandLine(args, kToday, environment);
}

// The message of the Exception the arguments give, or "" when they parse.
QString ParseError(const QStringList &args, const QProcessEnvironment &environment = QProcessEnvironment())
{
    // A successful parse yields an empty string, so an expected message of "" means the arguments
    // must parse.
    try {
        Parse(args, environment);
    } catch (const Exception &error) {
        return error.Message();
    }
    return {};
}

TEST(CommandLineTest, ResolveDayReadsTheLocalCalendarAndStrictDates)
{
    // Only lower-case today and yesterday and zero-padded YYYY-MM-DD name a day: 2023-02-29 fails
    // as 2023 has no leap day, 2024-1-15 lacks padding, and yesterday of 2024-01-01 crosses into
    // 2023-12-31.
    struct Case {
        const char *text;
        QDate today;
        QDate expected;  // invalid: names no day
    } cases[] = {
        {"today", kToday, kToday},
        {"yesterday", kToday, QDate(2024, 2, 29)},
        {"yesterday", QDate(2024, 1, 1), QDate(2023, 12, 31)},
        {"2024-01-15", kToday, QDate(2024, 1, 15)},
        {"2023-02-29", kToday, {}},
        {"2024-13-01", kToday, {}},
        {"2024-1-15", kToday, {}},
        {"2024-01-15T00:00", kToday, {}},
        {"20240115", kToday, {}},
        {"Today", kToday, {}},
        {"tomorrow", kToday, {}},
        {"", kToday, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ResolveDay(QString::fromUtf8(c.text), c.today), c.expected);
    }
}

TEST(CommandLineTest, DaysAndModes)
{
    // A single --date gives equal from and to with range false; the same day given by --from and
    // --to still counts as a range.
    const CommandLine one = Parse({"--db", "v.db", "--date", "yesterday"});
    EXPECT_EQ(one.action, CommandLine::Action::Run);
    EXPECT_EQ(one.from, QDate(2024, 2, 29));
    EXPECT_EQ(one.to, QDate(2024, 2, 29));
    EXPECT_FALSE(one.range);
    EXPECT_FALSE(one.dryRun);
    EXPECT_FALSE(one.json);

    // Options take their value either as the next argument or after '='.
    const CommandLine range = Parse({"--db=v.db", "--from=2024-02-27", "--to", "today", "--dry-run", "--json"});
    EXPECT_EQ(range.from, QDate(2024, 2, 27));
    EXPECT_EQ(range.to, kToday);
    EXPECT_TRUE(range.range);
    EXPECT_TRUE(range.dryRun);
    EXPECT_TRUE(range.json);

    const CommandLine oneDayRange = Parse({"--db", "v.db", "--from", "today", "--to", "today"});
    EXPECT_TRUE(oneDayRange.range);
    EXPECT_EQ(oneDayRange.from, oneDayRange.to);

    // Help and version win over everything else but a parse error.
    EXPECT_EQ(Parse({"--help", "--date", "nonsense"}).action, CommandLine::Action::Help);
    EXPECT_EQ(Parse({"-h"}).action, CommandLine::Action::Help);
    EXPECT_EQ(Parse({"--version"}).action, CommandLine::Action::Version);
}

TEST(CommandLineTest, MistakesAreNamed)
{
    struct Case {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"--db", "v.db", "--date", "2024-02-30"}, "--date 须为 YYYY-MM-DD 形式的日期、today 或 yesterday: 2024-02-30"},
        {{"--db", "v.db", "--from", "2024-01-15", "--to", "2024-01-14"}, "范围的最后一天 2024-01-14 早于第一天 2024-01-15"},
        {{"--db", "v.db", "--from", "today", "--to", "yesterday"}, "范围的最后一天 2024-02-29 早于第一天 2024-03-01"},
        {{"--db", "v.db", "--from", "2024-01-15"}, "--from 与 --to 须同时给出"},
        {{"--db", "v.db", "--to", "2024-01-15"}, "--from 与 --to 须同时给出"},
        {{"--db", "v.db", "--date", "today", "--from", "today", "--to", "today"}, "--date 与 --from/--to 不能同时给出"},
        {{"--db", "v.db", "--from", "2024-13-01", "--to", "today"}, "--from 须为 YYYY-MM-DD 形式的日期、today 或 yesterday: 2024-13-01"},
        {{"--db", "v.db"}, "必须给出 --date，或 --from 与 --to"},
        {{"--db", "v.db", "--date", "today", "--date", "yesterday"}, "--date 只能给出一次"},
        {{"--db", "", "--date", "today"}, "--db 的取值不能为空"},
        {{"--db", "v.db", "--date"}, "--date 缺少取值"},
        {{"--db", "v.db", "--date", "today", "--frobnicate"}, "未知参数: --frobnicate"},
        {{"--db", "v.db", "--date", "today", "-x"}, "未知参数: -x"},
        {{"--db", "v.db", "--date", "today", "extra"}, "多余的参数: extra"},
        {{"--dry-run=yes", "--db", "v.db", "--date", "today"}, "参数有误: Unexpected value after '--dry-run'."},
    };
    // Messages are compared whole; a reversed range is reported with resolved dates, so today and
    // yesterday appear as 2024-03-01 and 2024-02-29, and the underlying parser's own message is
    // passed on behind a prefix.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(ParseError(c.args), QString::fromUtf8(c.message));
    }
}

TEST(CommandLineTest, ConnectionFromOneOptionOrTheEnvironment)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("venue.conn"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // CRLF line end and a second line: only the first line is taken, without its CR.
        f.write("Provider=SQLite;Data Source=/srv/venue 1.db;Password=秘密\r\nsecond line ignored\n");
    }
    // Owner-only permissions, so reading the file raises no warning.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kConnectionVariable), QStringLiteral("Provider=SQLite;Data Source=env.db"));

    struct Case {
        QStringList args;
        bool withEnvironment;
        QString connection;
    } cases[] = {
        {{"--connection", "Provider=SQLite;Data Source=a.db"}, true, "Provider=SQLite;Data Source=a.db"},
        {{"--connection-file", file}, true, "Provider=SQLite;Data Source=/srv/venue 1.db;Password=秘密"},
        {{"--db", "b.db"}, true, "Provider=SQLite;Data Source=b.db"},
        {{}, true, "Provider=SQLite;Data Source=env.db"},
    };
    // Any of the three options wins over the environment variable, which is read only when none is
    // given; --db builds an SQLite connection string from the path.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine parsed =
            Parse(c.args + QStringList{"--date", "today"}, c.withEnvironment ? environment : QProcessEnvironment());
        EXPECT_EQ(parsed.connectionString, c.connection);
        EXPECT_TRUE(parsed.warnings.isEmpty());
    }

    // Two of the three options is an error even with the variable set; with none and no variable
    // the message names every way.
    const QString twoGiven = QStringLiteral("--connection、--connection-file 与 --db 只能给出一个");
    EXPECT_EQ(ParseError({"--connection", "x", "--db", "b.db", "--date", "today"}, environment), twoGiven);
    EXPECT_EQ(ParseError({"--connection-file", file, "--db", "b.db", "--date", "today"}), twoGiven);
    EXPECT_EQ(ParseError({"--date", "today"}),
              QStringLiteral("必须给出 --connection-file、--connection 或 --db，或设置环境变量 SALESDOCS_CONNECTION"));
}

TEST(CommandLineTest, AConnectionFileMustHoldALineAndShouldBeTheOwnersAlone)
{
    QTemporaryDir dir;
    auto write = [&](const char *name, const QByteArray &content) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // Owner-only by default; a test widens the permissions afterwards where it needs to.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    };
    const QString shared = write("shared.conn", "Provider=SQLite;Data Source=v.db\n");
    // Group and other read bits make the file readable by others: the parse still succeeds but
    // records one warning naming the path.
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
    const CommandLine parsed = Parse({"--connection-file", shared, "--date", "today"});
    EXPECT_EQ(parsed.connectionString, QStringLiteral("Provider=SQLite;Data Source=v.db"));
    EXPECT_EQ(parsed.warnings,
              QStringList{QStringLiteral("警告: 连接文件 %1 其他用户也可读取，其中的密码可能泄露；请执行 chmod o-r %1").arg(shared)});

    // An empty first line is refused even though the second line holds a connection string.
    const QString empty = write("empty.conn", "\nProvider=SQLite;Data Source=v.db\n");
    EXPECT_EQ(ParseError({"--connection-file", empty, "--date", "today"}),
              QStringLiteral("连接文件 %1 的第一行没有连接字符串").arg(empty));
    EXPECT_TRUE(ParseError({"--connection-file", dir.filePath("missing.conn"), "--date", "today"})
                    .startsWith(QStringLiteral("无法读取连接文件 %1: ").arg(dir.filePath("missing.conn"))));
    EXPECT_TRUE(ParseError({"--connection-file", dir.path(), "--date", "today"})
                    .startsWith(QStringLiteral("无法读取连接文件 %1").arg(dir.path())));
}

TEST(CommandLineTest, ExitCodeOfDaysAndRanges)
{
    // Builds a result with only its outcome set; the exit code depends on nothing else here.
    auto day = [](DayOutcome outcome) {
        DayResult r;
        r.outcome = outcome;
        return r;
    };
    const DayResult written = day(DayOutcome::Written), skipped = day(DayOutcome::Skipped),
                    refused = day(DayOutcome::Refused), error = day(DayOutcome::Error), match = day(DayOutcome::Match),
                    differs = day(DayOutcome::Differs), missing = day(DayOutcome::Missing);
    struct Case {
        std::vector<DayResult> days;
        int code;
    } cases[] = {
        {{written}, 0},
        {{skipped}, 0},  // a day that needs nothing is no failure, one day or many
        {{refused}, 2},
        {{error}, 1},
        {{written, skipped, skipped}, 0},
        {{written, error, skipped}, 1},
        {{error, refused, written}, 2},
        {{}, 0},
        // A verification: documents that differ or are missing have a code of their own, which a
        // day that could not be checked overrides.
        {{match, match}, 0},
        {{match, differs, match}, 3},
        {{missing}, 3},
        {{differs, error}, 1},
        {{refused, missing}, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExitCode(c.days), c.code) << c.days.size() << " days";
}

TEST(CommandLineTest, ADayAsJson)
{
    DayResult r;
    r.date = QDate(2024, 1, 15);
    r.outcome = DayOutcome::Error;
    // A quote and a newline that JSON escaping must keep inside one line.
    r.message = QStringLiteral("无法 \"连接\"\n第二行");
    // Expected back as an upper-case hexadecimal string with a 0x prefix.
    r.resultCode = 0x80040E07u;
    r.seconds = 1.25;
    const QByteArray line = DayJson(r, DayMode::Generate);
    EXPECT_FALSE(line.contains('\n'));
    QJsonParseError parseError;
    const QJsonObject o = QJsonDocument::fromJson(line, &parseError).object();
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << line.constData();
    EXPECT_EQ(o.value("date").toString(), QStringLiteral("2024-01-15"));
    EXPECT_EQ(o.value("outcome").toString(), QStringLiteral("error"));
    EXPECT_EQ(o.value("message").toString(), r.message);
    EXPECT_EQ(o.value("result_code").toString(), QStringLiteral("0x80040E07"));
    // The defaults -1 and true are the opposite of the expected values, so a missing key fails
    // these checks.
    EXPECT_EQ(o.value("documents").toInt(-1), 0);
    EXPECT_EQ(o.value("detail_rows").toInt(-1), 0);
    EXPECT_EQ(o.value("seconds").toDouble(), 1.25);
    EXPECT_FALSE(o.value("dry_run").toBool(true));

    r.outcome = DayOutcome::Skipped;
    r.resultCode.reset();
    const QJsonObject skipped = QJsonDocument::fromJson(DayJson(r, DayMode::DryRun)).object();
    EXPECT_EQ(skipped.value("outcome").toString(), QStringLiteral("skipped"));
    // isNull holds only for a key present as null, so result_code must still be written when there
    // is no code.
    EXPECT_TRUE(skipped.value("result_code").isNull());
    EXPECT_TRUE(skipped.value("dry_run").toBool());
}

}

/*
 * Turns the headless command's arguments into a CommandLine. The result is either a help or
 * version request, or a connection string, a single day or an inclusive day range, and the
 * dry-run, verify and json switches. One Options value drives both the parsing and the help text.
 * Every fault is thrown as an Exception that names the option. A warning about a readable
 * connection file goes into CommandLine::warnings for the caller to print. Today's date is passed
 * in, so today and yesterday are resolved against the caller's date.
 */
#include "cli/CommandLine.h"

#include "data/ConnectionString.h"
#include "base/Exception.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifndef SALESDOCS_VERSION
// Without a version given at build time, the empty string makes VersionText print the development
// label instead.
#define SALESDOCS_VERSION ""
#endif

namespace {

// Each field is one option. Messages use the option's last name: "--date" for date, and "--help"
// although -h also works.
struct Options {
    QCommandLineOption connection{QStringLiteral("connection"),
                                  QStringLiteral("OLE DB 形式的连接字符串 (SQL Server 的示例见下)。\n"
                                                 "例: --connection=\"Provider=SQLite;Data Source=v.db\""),
                                  QStringLiteral("TEXT")};
    QCommandLineOption connectionFile{QStringLiteral("connection-file"),
                                      QStringLiteral("从文件的第一行读取连接字符串，密码不出现在命令行上；\n"
                                                     "文件应只有属主可读。\n"
                                                     "例: --connection-file /etc/salesdocs/venue1.conn"),
                                      QStringLiteral("FILE")};
    QCommandLineOption db{QStringLiteral("db"),
                          QStringLiteral("SQLite 场所数据库文件，即 \"Provider=SQLite;Data Source=文件\"。\n"
                                         "例: --db venue.db"),
                          QStringLiteral("FILE")};
    QCommandLineOption date{QStringLiteral("date"),
                            QStringLiteral("营业日期 (本地日历): --date YYYY-MM-DD、--date today\n"
                                           "或 --date yesterday。\n"
                                           "例: --date 2024-01-15、--date yesterday"),
                            QStringLiteral("DATE")};
    QCommandLineOption from{QStringLiteral("from"),
                            QStringLiteral("与 --to 一起: 按日期顺序逐日生成范围内 (含两端) 的\n"
                                           "每个营业日，每天单独运行。\n"
                                           "例: --from 2024-01-10 --to yesterday"),
                            QStringLiteral("DATE")};
    QCommandLineOption to{QStringLiteral("to"), QStringLiteral("范围的最后一天。\n例: --to 2024-01-15"),
                          QStringLiteral("DATE")};
    QCommandLineOption dryRun{QStringLiteral("dry-run"),
                              QStringLiteral("完整运行并列出将写入的销售单，然后回滚: 不写入任何数据。\n"
                                             "例: --date 2024-01-15 --dry-run")};
    QCommandLineOption verify{QStringLiteral("verify"),
                              QStringLiteral("检查已生成的营业销售单: 按生成时的办法重新计算 (在回滚的事务中)，\n"
                                             "与已存的销售单逐个出品点、逐个货品比较，列出不同之处；\n"
                                             "不写入任何数据。\n"
                                             "例: --from 2024-01-01 --to 2024-01-31 --verify")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("每个营业日在标准输出打印一行 JSON，其他信息只写标准错误。\n"
                                           "例: --date yesterday --json")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本说明。\n例: --help")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("显示版本。\n例: --version")};

    void AddTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(
            QStringLiteral("为营业日期生成云仓库营业销售单，与窗口程序的“生成库存数据”相同。"));
        // With this mode a single dash before a word reads as a long option, so -date works like
        // --date. This is why the missing-value check below also tries the single-dash form.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({connection, connectionFile, db, date, from, to, dryRun, verify, json, help, version});
    }
};

// UsageText appends this after Qt's option list. The exit codes it describes are set by the code
// that runs the days.
const char kEpilogue[] =
    "\n"
    "连接: --connection、--connection-file 与 --db 只能给出一个；\n"
    "都未给出时取环境变量 SALESDOCS_CONNECTION 的连接字符串。\n"
    "\n"
    "退出码:\n"
    "  0  已生成；或跳过: 已有销售单、没有营业数据的日子不需要生成，不算失败。\n"
    "  2  检查未通过，需要有人处理 (没有设置仓库接口模式、模式不是云仓库、\n"
    "     没有出品点关联云端仓库)；未写入任何数据。\n"
    "  1  出错；未写入任何数据。参数有误时也是 1，不连接数据库。\n"
    "  --from/--to 逐日运行，某天出错或未通过时照样运行后面的日子，最后列出每天的结果；\n"
    "  退出码取各天中最大的。\n"
    "  --verify: 0 各天都与现算一致；3 有不一致或缺少销售单的日子；\n"
    "  有未通过或出错的日子时为其中最大的 2 或 1。\n"
    "\n"
    "示例:\n"
    "  salesdocs-cli --db venue.db --date 2024-01-15\n"
    "  salesdocs-cli --connection \"Provider=SQLOLEDB;Data Source=.;Initial Catalog=zysys;User ID=sa;Password=...\" \\\n"
    "                --date 2024-01-15\n"
    "  salesdocs-cli --connection-file /etc/salesdocs/venue1.conn --date yesterday --json\n"
    "  salesdocs-cli --db venue.db --from 2024-01-08 --to 2024-01-14\n"
    "  salesdocs-cli --db venue.db --date 2024-01-15 --dry-run\n"
    "  salesdocs-cli --connection-file /etc/salesdocs/venue1.conn --from 2024-01-01 --to 2024-01-31 --verify\n";

QString ReadConnectionFile(const QString &path, QStringList &warnings)
{
    QFile file(path);
    // A directory is refused with the same message as a file that cannot be opened.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("无法读取连接文件 %1: %2").arg(path, file.errorString()));
    QByteArray line = file.readLine();
    // Only the first line counts. For example, "Provider=SQLite;Data Source=v.db\r\n" loses both
    // end characters, so a file saved with CRLF line ends still works.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        throw Exception(QStringLiteral("连接文件 %1 的第一行没有连接字符串").arg(path));
    // The file holds a password: the run goes on, but the owner should know it is exposed.
    if (file.permissions() & QFileDevice::ReadOther)
        warnings << QStringLiteral("警告: 连接文件 %1 其他用户也可读取，其中的密码可能泄露；请执行 chmod o-r %1").arg(path);
    return QString::fromUtf8(line);
}

// Only called for an option that is set, so values has at least one entry. A repeated option is
// refused, and so is an empty value such as --db=.
QString SingleValue(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    const QStringList values = parser.values(option);
    const QString name = QStringLiteral("--") + option.names().constLast();
    if (values.size() > 1)
        throw Exception(QStringLiteral("%1 只能给出一次").arg(name));
    if (values.constFirst().isEmpty())
        throw Exception(QStringLiteral("%1 的取值不能为空").arg(name));
    return values.constFirst();
}

QDate DayOption(const QCommandLineParser &parser, const QCommandLineOption &option, const QDate &today)
{
    const QString text = SingleValue(parser, option);
    // For example, with today 2024-01-15, "yesterday" gives 2024-01-14. "2024-1-5" fails the
    // length check in ResolveDay and is refused here with the option's name.
    const QDate day = ResolveDay(text, today);
    if (!day.isValid())
        throw Exception(QStringLiteral("--%1 须为 YYYY-MM-DD 形式的日期、today 或 yesterday: %2")
                            .arg(option.names().constLast(), text));
    return day;
}

// Takes at most one of the three sources. With none of them set, it reads the environment
// variable, and an empty value there counts as unset.
QString ConnectionOf(const QCommandLineParser &parser, const Options &o, const QProcessEnvironment &environment,
                     QStringList &warnings)
{
    // Each isSet counts as 0 or 1, so the sum is the number of connection options given.
    const int given = int(parser.isSet(o.connection)) + int(parser.isSet(o.connectionFile)) + int(parser.isSet(o.db));
    if (given > 1)
        throw Exception(QStringLiteral("--connection、--connection-file 与 --db 只能给出一个"));
    if (parser.isSet(o.connection))
        return SingleValue(parser, o.connection);
    if (parser.isSet(o.connectionFile))
        return ReadConnectionFile(SingleValue(parser, o.connectionFile), warnings);
    if (parser.isSet(o.db)) {
        // --db builds its string through TConnectionString, so the file name goes through Compose
        // instead of being pasted into the text.
        TConnectionString cs;
        cs.SetValue(QStringLiteral("Provider"), QStringLiteral("SQLite"));
        cs.SetValue(QStringLiteral("Data Source"), SingleValue(parser, o.db));
        return cs.Compose();
    }
    const QString fromEnvironment = environment.value(QLatin1String(kConnectionVariable));
    if (fromEnvironment.isEmpty())
        throw Exception(QStringLiteral("必须给出 --connection-file、--connection 或 --db，或设置环境变量 %1")
                            .arg(QLatin1String(kConnectionVariable)));
    return fromEnvironment;
}

}

// Only the lowercase words today and yesterday are recognised. Anything else must be a date in the
// strict form.
QDate ResolveDay(const QString &text, const QDate &today)
{
    if (text == QLatin1String("today"))
        return today;
    if (text == QLatin1String("yesterday"))
        return today.addDays(-1);
    // Exactly YYYY-MM-DD: Qt's ISO reading would also take a trailing time or offset.
    if (text.size() != 10)
        return {};
    // fromString with the format also refuses a date that does not exist, such as "2024-02-30", by
    // returning an invalid QDate.
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QString UsageText()
{
    QCommandLineParser parser;
    Options().AddTo(parser);
    // Qt's two headings, in the language of the rest.
    QString text = parser.helpText();
    // The same two heading replacements as the window program's help.
    text.replace(QRegularExpression(QStringLiteral("^Usage: (.*) \\[options\\]\n")), QStringLiteral("用法: \\1 [选项]\n\n"));
    text.replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\n选项:\n"));
    return text + QString::fromUtf8(kEpilogue);
}

QString VersionText()
{
    const QString version = QStringLiteral(SALESDOCS_VERSION);
    // Prints, for example, "salesdocs-cli (开发版)" when no version was built in.
    return QStringLiteral("salesdocs-cli %1\n").arg(version.isEmpty() ? QStringLiteral("(开发版)") : version);
}

// Checks run in a fixed order: parser failures first, then help, version, extra arguments, the
// connection, the dates, and last the switches. The first fault found is the one reported.
CommandLine ParseCommandLine(const QStringList &arguments, const QDate &today, const QProcessEnvironment &environment)
{
    const Options o;
    QCommandLineParser parser;
    o.AddTo(parser);
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString &name = unknown.constFirst();
            throw Exception(QStringLiteral("未知参数: %1%2").arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
        }
        // The one other failure of the parser: a value option at the end without its value.
        const QString last = arguments.size() > 1 ? arguments.constLast() : QString();
        // Only these six options take a value, so only they can fail by coming last without one.
        for (const QCommandLineOption *option : {&o.connection, &o.connectionFile, &o.db, &o.date, &o.from, &o.to})
            if (last == QStringLiteral("--") + option->names().constLast()
                || last == QStringLiteral("-") + option->names().constLast())
                throw Exception(QStringLiteral("%1 缺少取值").arg(last));
        throw Exception(QStringLiteral("参数有误: %1").arg(parser.errorText()));
    }

    CommandLine result;
    // Help is checked before version, so giving both shows help. Neither needs a connection or a
    // date.
    if (parser.isSet(o.help)) {
        result.action = CommandLine::Action::Help;
        return result;
    }
    if (parser.isSet(o.version)) {
        result.action = CommandLine::Action::Version;
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        throw Exception(QStringLiteral("多余的参数: %1").arg(parser.positionalArguments().join(QLatin1Char(' '))));

    // The connection is resolved before the dates, so when both are wrong the connection fault is
    // reported.
    result.connectionString = ConnectionOf(parser, o, environment, result.warnings);

    const bool range = parser.isSet(o.from) || parser.isSet(o.to);
    if (parser.isSet(o.date) && range)
        throw Exception(QStringLiteral("--date 与 --from/--to 不能同时给出"));
    if (parser.isSet(o.date)) {
        // A single day sets from and to to the same date and leaves range false.
        result.from = result.to = DayOption(parser, o.date, today);
    } else if (range) {
        if (!parser.isSet(o.from) || !parser.isSet(o.to))
            throw Exception(QStringLiteral("--from 与 --to 须同时给出"));
        result.range = true;
        result.from = DayOption(parser, o.from, today);
        result.to = DayOption(parser, o.to, today);
        // For example, --from 2024-01-15 --to 2024-01-10 is refused, while equal ends give a
        // one-day range.
        if (result.to < result.from)
            throw Exception(QStringLiteral("范围的最后一天 %1 早于第一天 %2")
                                .arg(result.to.toString(Qt::ISODate), result.from.toString(Qt::ISODate)));
    } else {
        throw Exception(QStringLiteral("必须给出 --date，或 --from 与 --to"));
    }
    result.dryRun = parser.isSet(o.dryRun);
    result.verify = parser.isSet(o.verify);
    // The two modes exclude each other, and the check runs only after the connection and dates
    // have passed.
    if (result.dryRun && result.verify)
        throw Exception(QStringLiteral("--dry-run 与 --verify 不能同时给出"));
    result.json = parser.isSet(o.json);
    return result;
}

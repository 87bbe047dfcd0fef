#include "cli/CommandLine.h"

#include "data/ConnectionString.h"
#include "base/Exception.h"
#include "generate/BusinessDate.h"

#include <QDate>
#include <QFile>
#include <QFileDevice>

#include <cstdio>

namespace {

// The connection string on the file's first line. A file that others may read shows them the
// password as surely as a command line does, so it gets a warning.
QString ReadConnectionFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("无法读取连接字符串文件 %1: %2").arg(path, file.errorString()));
    if (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        const QString warning = QStringLiteral("警告: 连接字符串文件 %1 可被其他用户读取，应只允许其所有者读取(chmod 600)\n").arg(path);
        std::fputs(warning.toLocal8Bit().constData(), stderr);
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.trimmed().isEmpty())
        throw Exception(QStringLiteral("连接字符串文件 %1 的第一行是空的").arg(path));
    return QString::fromUtf8(line);
}

} // namespace

QString UsageText()
{
    return QStringLiteral(
        "用法: salesdocs-cli (--connection \"连接字符串\" | --db 文件) --date YYYY-MM-DD\n"
        "      salesdocs-cli --connection-file 文件 --date YYYY-MM-DD\n"
        "\n"
        "为营业日期生成云仓库营业销售单，与窗口程序的“生成库存数据”相同。\n"
        "\n"
        "  --connection TEXT  OLE DB 形式的连接字符串，例如\n"
        "                     \"Provider=SQLOLEDB;Data Source=.;Initial Catalog=zysys;User ID=sa;Password=...\"\n"
        "  --connection-file FILE\n"
        "                     从文件的第一行读取连接字符串，密码不出现在命令行上；\n"
        "                     文件应只有其所有者可读(chmod 600)，否则在标准错误上警告\n"
        "  --db FILE          SQLite 场所数据库文件，即 \"Provider=SQLite;Data Source=FILE\"\n"
        "  --date YYYY-MM-DD  营业日期\n"
        "  --help             显示本说明\n"
        "\n"
        "环境变量 SALESDOCS_CONNECTION: 未给出 --connection、--connection-file 或 --db 时所用的连接字符串。\n"
        "\n"
        "退出码: 0 已生成; 2 检查未通过(未写入任何数据); 1 出错(未写入任何数据)。\n");
}

CommandLine ParseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    QString date;
    QString database;
    QString connectionFile;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw Exception(QStringLiteral("%1 缺少取值").arg(arg));
            return arguments[++i];
        };
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            result.help = true;
        else if (arg == QLatin1String("--connection"))
            result.connectionString = value();
        else if (arg == QLatin1String("--connection-file"))
            connectionFile = value();
        else if (arg == QLatin1String("--db"))
            database = value();
        else if (arg == QLatin1String("--date"))
            date = value();
        else
            throw Exception(QStringLiteral("未知参数: %1").arg(arg));
    }
    if (result.help)
        return result;
    const int sources = int(!database.isEmpty()) + int(!result.connectionString.isEmpty()) + int(!connectionFile.isEmpty());
    if (sources > 1) {
        throw Exception(connectionFile.isEmpty() ? QStringLiteral("--connection 与 --db 只能给出一个")
                                                 : QStringLiteral("--connection、--connection-file 与 --db 只能给出一个"));
    }
    if (!connectionFile.isEmpty())
        result.connectionString = ReadConnectionFile(connectionFile);
    if (!database.isEmpty()) {
        TConnectionString cs;
        cs.SetValue(QStringLiteral("Provider"), QStringLiteral("SQLite"));
        cs.SetValue(QStringLiteral("Data Source"), database);
        result.connectionString = cs.Compose();
    }
    if (sources == 0)
        result.connectionString = qEnvironmentVariable("SALESDOCS_CONNECTION");
    if (result.connectionString.isEmpty())
        throw Exception(QStringLiteral("必须给出 --connection 或 --db(或 --connection-file，或环境变量 SALESDOCS_CONNECTION)"));
    if (date.isEmpty())
        throw Exception(QStringLiteral("必须给出 --date"));
    const QDate day = QDate::fromString(date, Qt::ISODate);
    if (!day.isValid() || date.size() != 10)
        throw Exception(QStringLiteral("--date 须为 YYYY-MM-DD 形式的日期: %1").arg(date));
    result.businessDate = PickDay(InitialBusinessDate(), day.year(), day.month(), day.day());
    return result;
}

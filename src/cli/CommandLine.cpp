#include "cli/CommandLine.h"

#include "data/ConnectionString.h"
#include "base/Exception.h"
#include "generate/BusinessDate.h"

#include <QDate>

QString UsageText()
{
    return QStringLiteral(
        "用法: salesdocs-cli (--connection \"连接字符串\" | --db 文件) --date YYYY-MM-DD\n"
        "\n"
        "为营业日期生成云仓库营业销售单，与窗口程序的“生成库存数据”相同。\n"
        "\n"
        "  --connection TEXT  OLE DB 形式的连接字符串，例如\n"
        "                     \"Provider=SQLOLEDB;Data Source=.;Initial Catalog=zysys;User ID=sa;Password=...\"\n"
        "  --db FILE          SQLite 场所数据库文件，即 \"Provider=SQLite;Data Source=FILE\"\n"
        "  --date YYYY-MM-DD  营业日期\n"
        "  --help             显示本说明\n"
        "\n"
        "退出码: 0 已生成; 2 检查未通过(未写入任何数据); 1 出错(未写入任何数据)。\n");
}

CommandLine ParseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    QString date;
    QString database;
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
        else if (arg == QLatin1String("--db"))
            database = value();
        else if (arg == QLatin1String("--date"))
            date = value();
        else
            throw Exception(QStringLiteral("未知参数: %1").arg(arg));
    }
    if (result.help)
        return result;
    if (!database.isEmpty() && !result.connectionString.isEmpty())
        throw Exception(QStringLiteral("--connection 与 --db 只能给出一个"));
    if (!database.isEmpty()) {
        TConnectionString cs;
        cs.SetValue(QStringLiteral("Provider"), QStringLiteral("SQLite"));
        cs.SetValue(QStringLiteral("Data Source"), database);
        result.connectionString = cs.Compose();
    }
    if (result.connectionString.isEmpty())
        throw Exception(QStringLiteral("必须给出 --connection 或 --db"));
    if (date.isEmpty())
        throw Exception(QStringLiteral("必须给出 --date"));
    const QDate day = QDate::fromString(date, Qt::ISODate);
    if (!day.isValid() || date.size() != 10)
        throw Exception(QStringLiteral("--date 须为 YYYY-MM-DD 形式的日期: %1").arg(date));
    result.businessDate = PickDay(InitialBusinessDate(), day.year(), day.month(), day.day());
    return result;
}

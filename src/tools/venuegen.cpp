// Makes a synthetic venue database (SQLite) of a given size, the same for the same seed: outlets,
// items, closed bills of the business day and of the days around it, and stored liquor.
// The demo uses a small plausible venue; the benchmark uses large ones.
#include "data/SqlScript.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

namespace {

struct Options {
    QString out;
    QString schema = QStringLiteral(SALESDOCS_SOURCE_DIR "/db/sqlite/venue.sql");
    quint32 seed = 1;
    int outlets = 4;       // linked to a warehouse
    int unlinked = 1;      // outlets without a warehouse
    int items = 36;
    int lines = 400;       // bill lines on the business day
    int otherDays = 3;     // days before and after it, with as many lines each
    int stored = 40;       // stored-liquor entries
    QDate date = QDate(2024, 1, 15);
};

const char *const kItemNames[] = {
    "青岛啤酒", "百威啤酒", "雪花啤酒", "哈尔滨啤酒", "科罗娜", "喜力啤酒", "芝华士12年", "杰克丹尼",
    "轩尼诗VSOP", "人头马XO", "马爹利蓝带", "绝对伏特加", "百加得朗姆", "长城干红", "张裕解百纳",
    "拉菲传奇", "可口可乐", "雪碧", "红牛", "王老吉", "农夫山泉", "苏打水", "鲜榨橙汁", "西瓜汁",
    "柠檬红茶", "果盘(大)", "果盘(小)", "爆米花", "开心果", "牛肉干", "鸭脖", "薯条", "炸鸡翅",
    "小吃拼盘", "贵州茅台", "五粮液",
};
const char *const kOutletNames[] = {"一楼吧台", "二楼吧台", "VIP吧台", "酒窖", "厨房", "水果房"};

class Random {
public:
    explicit Random(quint32 seed) : m_engine(seed) {}
    int Below(int n) { return int(m_engine() % quint32(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    std::mt19937 m_engine;
};

void Check(bool ok, const QSqlQuery &query)
{
    if (!ok)
        throw std::runtime_error(query.lastError().text().toStdString());
}

void Exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    Check(query.exec(sql), query);
}

QString Stamp(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")); }

QString OutletNo(int i) { return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')); }
QString ItemNo(int i) { return QStringLiteral("%1").arg(100001 + i); }

QString ItemName(int i)
{
    const int n = int(std::size(kItemNames));
    const QString base = QString::fromUtf8(kItemNames[i % n]);
    return i < n ? base : QStringLiteral("%1-%2").arg(base).arg(i / n + 1);
}

void CreateSchema(QSqlDatabase &db, const QString &schemaFile)
{
    QFile file(schemaFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + schemaFile.toStdString());
    for (const QString &statement : SplitSqlScript(QString::fromUtf8(file.readAll())))
        Exec(db, statement);
}

void Fill(QSqlDatabase &db, const Options &o)
{
    Random random(o.seed);
    Exec(db, QStringLiteral("INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')"));
    Exec(db, QStringLiteral("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (12, '星光KTV(人民路店)')"));

    QSqlQuery outlet(db);
    outlet.prepare(QStringLiteral("INSERT INTO PrintFoodSet (PFS_No, PFS_Name, PFS_CangKuID) VALUES (?, ?, ?)"));
    const int outletCount = o.outlets + o.unlinked;
    for (int i = 0; i < outletCount; ++i) {
        outlet.addBindValue(OutletNo(i));
        const int n = int(std::size(kOutletNames));
        outlet.addBindValue(i < n ? QString::fromUtf8(kOutletNames[i])
                                  : QStringLiteral("出品点%1").arg(i + 1));
        outlet.addBindValue(i < o.outlets ? 3001 + i : 0);
        Check(outlet.exec(), outlet);
    }

    // Most items are linked to the warehouse; some have no code, a few another interface mode.
    QSqlQuery item(db);
    item.prepare(QStringLiteral("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode, "
                                "FD_Price) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < o.items; ++i) {
        const bool noCode = i % 12 == 11;
        const bool otherMode = i % 17 == 16;
        item.addBindValue(ItemNo(i));
        item.addBindValue(ItemName(i));
        item.addBindValue(otherMode ? 1 : 0);
        item.addBindValue(noCode ? 0 : 50001 + i);
        item.addBindValue(double(10 + random.Below(490)));
        Check(item.exec(), item);
    }

    QSqlQuery bill(db);
    bill.prepare(QStringLiteral("INSERT INTO His_Master (MT_ID, MT_Date, MT_Table) VALUES (?, ?, ?)"));
    QSqlQuery line(db);
    line.prepare(QStringLiteral(
        "INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag, F_IfPackChild, F_AutoFreed, "
        "F_FreeType) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    int billNo = 0;
    for (int offset = -o.otherDays / 2; offset <= o.otherDays - o.otherDays / 2; ++offset) {
        const QDate day = o.date.addDays(offset);
        int written = 0;
        while (written < o.lines) {
            const QString billId = QStringLiteral("%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(++billNo, 6, 10, QLatin1Char('0'));
            bill.addBindValue(billId);
            bill.addBindValue(Stamp(day));
            bill.addBindValue(QStringLiteral("包厢%1").arg(1 + random.Below(40)));
            Check(bill.exec(), bill);
            const int count = 3 + random.Below(8);
            for (int k = 0; k < count && written < o.lines; ++k, ++written) {
                const int kind = random.Below(100);
                QString flag = QStringLiteral("N");
                int packChild = 0, autoFreed = 0, freeType = 0;
                if (kind < 55) {
                } else if (kind < 65) {
                    packChild = 1;
                } else if (kind < 80) {
                    flag = QStringLiteral("F");
                    autoFreed = random.Chance(30) ? 1 : 0;
                    freeType = random.Below(5);
                } else if (kind < 87) {
                    flag = QStringLiteral("E");
                } else if (kind < 94) {
                    flag = QStringLiteral("S");
                } else {
                    flag = QStringLiteral("P");
                }
                // Mostly whole bottles; now and then a half, and a returned line.
                double quantity = 1 + random.Below(6);
                if (random.Chance(5))
                    quantity += 0.5;
                if (random.Chance(3))
                    quantity = -quantity;
                line.addBindValue(billId);
                line.addBindValue(ItemNo(random.Below(o.items)));
                line.addBindValue(OutletNo(random.Below(outletCount)));
                line.addBindValue(quantity);
                line.addBindValue(flag);
                line.addBindValue(packChild);
                line.addBindValue(autoFreed);
                line.addBindValue(freeType);
                Check(line.exec(), line);
            }
        }
    }

    QSqlQuery wine(db);
    wine.prepare(QStringLiteral(
        "INSERT INTO StoredWine (FD_No, SW_Quantity, SW_StorePrintSetNo, SW_StoreDate, SW_OpenedFlag, "
        "SW_TurnedStore, SW_CanceledFlag, SW_Resumed, SW_ResumeDate, SW_CustomerName) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const char *const surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄"};
    for (int i = 0; i < o.stored; ++i) {
        const QDate stored = o.date.addDays(-random.Below(60));
        const bool resumed = random.Chance(30);
        wine.addBindValue(ItemNo(random.Below(o.items)));
        wine.addBindValue(double(1 + random.Below(3)));
        wine.addBindValue(OutletNo(random.Below(outletCount)));
        wine.addBindValue(Stamp(stored));
        wine.addBindValue(random.Chance(10) ? 1 : 0);
        wine.addBindValue(random.Chance(5) ? 1 : 0);
        wine.addBindValue(random.Chance(5) ? 1 : 0);
        wine.addBindValue(resumed ? 1 : 0);
        wine.addBindValue(resumed ? QVariant(Stamp(stored.addDays(random.Below(90)))) : QVariant());
        wine.addBindValue(QStringLiteral("%1先生").arg(QString::fromUtf8(surnames[random.Below(8)])));
        Check(wine.exec(), wine);
    }
}

// A whole number of at least `minimum`, or the run stops with the option's name.
int Count(const QCommandLineParser &parser, const QCommandLineOption &option, int minimum)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < minimum)
        throw std::runtime_error("--" + option.names().constFirst().toStdString() + " needs a whole number of at least "
                                 + std::to_string(minimum) + ", not '" + parser.value(option).toStdString() + "'");
    return value;
}

// Parses the options; false when the help or the version was asked for and printed.
bool Parse(const QStringList &args, Options &o)
{
    // A numbered option that shows its default in the help.
    auto number = [](const char *name, const char *text, qint64 value) {
        return QCommandLineOption(QString::fromLatin1(name), QStringLiteral("%1 Default: %2.").arg(QLatin1String(text)).arg(value),
                                  QStringLiteral("N"), QString::number(value));
    };
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The database file to make (replaced if it exists). Required."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption schema(QStringLiteral("schema"), QStringLiteral("The venue schema script. Default: %1.").arg(o.schema),
                                    QStringLiteral("FILE"), o.schema);
    const QCommandLineOption seed = number("seed", "Seed of the random choices; the same seed makes the same venue.", o.seed);
    const QCommandLineOption outlets = number("outlets", "Outlets linked to a warehouse.", o.outlets);
    const QCommandLineOption unlinked = number("unlinked", "Outlets without a warehouse.", o.unlinked);
    const QCommandLineOption items = number("items", "Items on the menu.", o.items);
    const QCommandLineOption lines = number("lines", "Bill lines on the business day.", o.lines);
    const QCommandLineOption otherDays = number("other-days", "Days around the business day, with as many bill lines each.", o.otherDays);
    const QCommandLineOption stored = number("stored", "Stored-liquor entries.", o.stored);
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("The business day. Default: %1.").arg(o.date.toString(Qt::ISODate)),
                                  QStringLiteral("YYYY-MM-DD"), o.date.toString(Qt::ISODate));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes a synthetic venue database (SQLite) for the demo and the benchmark.\n"
        "Example: salesdocs-venuegen --out venue.db --date 2024-01-15 --outlets 8 --items 200"));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addOptions({out, schema, seed, outlets, unlinked, items, lines, otherDays, stored, date});
    if (!parser.parse(args))
        throw std::runtime_error(parser.errorText().toStdString());
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return false;
    }
    if (!parser.positionalArguments().isEmpty())
        throw std::runtime_error("unexpected argument " + parser.positionalArguments().constFirst().toStdString());

    o.out = parser.value(out);
    if (o.out.isEmpty())
        throw std::runtime_error("--out FILE is required (see --help)");
    o.schema = parser.value(schema);
    bool ok = false;
    o.seed = parser.value(seed).toUInt(&ok);
    if (!ok)
        throw std::runtime_error("--seed needs a whole number, not '" + parser.value(seed).toStdString() + "'");
    o.outlets = Count(parser, outlets, 0);
    o.unlinked = Count(parser, unlinked, 0);
    o.items = Count(parser, items, 1);
    o.lines = Count(parser, lines, 0);
    o.otherDays = Count(parser, otherDays, 0);
    o.stored = Count(parser, stored, 0);
    const QString day = parser.value(date);
    o.date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!o.date.isValid())
        throw std::runtime_error("--date needs a day as YYYY-MM-DD, not '" + day.toStdString() + "'");
    if (o.outlets + o.unlinked < 1)
        throw std::runtime_error("a venue needs at least one outlet (--outlets, --unlinked)");
    return true;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        Options options;
        if (!Parse(app.arguments(), options))
            return 0;
        QFile::remove(options.out);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("venuegen"));
            db.setDatabaseName(options.out);
            if (!db.open())
                throw std::runtime_error(db.lastError().text().toStdString());
            CreateSchema(db, options.schema);
            Exec(db, QStringLiteral("BEGIN"));
            Fill(db, options);
            Exec(db, QStringLiteral("COMMIT"));
            Exec(db, QStringLiteral("ANALYZE"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("venuegen"));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "salesdocs-venuegen: %s\n", error.what());
        return 1;
    }
    return 0;
}

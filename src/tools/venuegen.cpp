// Makes a synthetic venue database (SQLite) of a given size, the same for the same seed: outlets,
// items, closed bills of the business day and of the days around it, and stored liquor.
// The demo uses a small plausible venue; the benchmark uses large ones.
#include "data/SqlScript.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/SqliteStatement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// Defaults of a small venue; Parse overwrites every field from the command line, and the help
// shows these values as the defaults.
struct Options {
    QString out;
    // The path is fixed when the program is built, from the SALESDOCS_SOURCE_DIR macro, and points
    // into the source tree.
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

// Once the index passes the end of this table, ItemName reuses the names with a numbered suffix.
const char *const kItemNames[] = {
    "青岛啤酒", "百威啤酒", "雪花啤酒", "哈尔滨啤酒", "科罗娜", "喜力啤酒", "芝华士12年", "杰克丹尼",
    "轩尼诗VSOP", "人头马XO", "马爹利蓝带", "绝对伏特加", "百加得朗姆", "长城干红", "张裕解百纳",
    "拉菲传奇", "可口可乐", "雪碧", "红牛", "王老吉", "农夫山泉", "苏打水", "鲜榨橙汁", "西瓜汁",
    "柠檬红茶", "果盘(大)", "果盘(小)", "爆米花", "开心果", "牛肉干", "鸭脖", "薯条", "炸鸡翅",
    "小吃拼盘", "贵州茅台", "五粮液",
};
// Only the first outlets take these names; WriteOutlets numbers the rest.
const char *const kOutletNames[] = {"一楼吧台", "二楼吧台", "VIP吧台", "酒窖", "厨房", "水果房"};

// Wraps the standard Mersenne Twister, whose output is fixed by the standard, so one seed gives
// one sequence of draws.
class Random {
public:
    explicit Random(quint32 seed) : m_engine(seed) {}
    // Below(6) yields 0 to 5. n must be at least 1, which is why Parse requires at least one item
    // and one outlet.
    int Below(int n) { return int(m_engine() % quint32(n)); }
    // Chance(30) is true for 30 of the 100 values that Below(100) can return.
    bool Chance(int percent) { return Below(100) < percent; }

private:
    std::mt19937 m_engine;
};

// Runs one statement and discards any rows it returns; a failing statement throws and stops the
// run.
void Exec(const TSqliteConnection &db, const QString &sql)
{
    TSqliteStatement(db, sql).ReadAll();
}

// For example, the day 2024-01-15 gives "2024-01-15 00:00:00.000", midnight in text form.
QString Stamp(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")); }

// Two digits, padded with a zero: index 0 gives "01" and index 9 gives "10"; from index 99 on the
// numbers grow wider.
QString OutletNo(int i) { return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')); }
// Index 0 gives "100001", index 35 gives "100036".
QString ItemNo(int i) { return QStringLiteral("%1").arg(100001 + i); }

// With the 36 names: indices 0 to 35 get the plain names, 36 gets the first name with "-2", and 73
// (73 % 36 = 1, 73 / 36 + 1 = 3) gets the second name with "-3".
QString ItemName(int i)
{
    const int n = int(std::size(kItemNames));
    const QString base = QString::fromUtf8(kItemNames[i % n]);
    return i < n ? base : QStringLiteral("%1-%2").arg(base).arg(i / n + 1);
}

// The script is split into statements and run in order; the first failure throws and leaves the
// schema half made.
void CreateSchema(const TSqliteConnection &db, const QString &schemaFile)
{
    QFile file(schemaFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + schemaFile.toStdString());
    for (const QString &statement : SplitSqlScript(QString::fromUtf8(file.readAll())))
        Exec(db, statement);
}

// The values below are drawn from one sequence of random numbers, in the order written: the same
// seed makes the same venue only while every draw stays where it is. Braced lists of values are
// evaluated from left to right.

void WriteSettings(const TSqliteConnection &db)
{
    // Literal values, so the settings take no random draws.
    Exec(db, QStringLiteral("INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')"));
    Exec(db, QStringLiteral("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (12, '星光KTV(人民路店)')"));
}

// The outlets draw nothing. The first o.outlets get warehouse 3001 + i and the rest get 0; with 4
// and 1, outlets 01 to 04 get 3001 to 3004 and outlet 05 gets 0.
void WriteOutlets(const TSqliteConnection &db, const Options &o)
{
    TSqliteStatement outlet(db, QStringLiteral("INSERT INTO PrintFoodSet (PFS_No, PFS_Name, PFS_CangKuID) VALUES (?, ?, ?)"));
    const int n = int(std::size(kOutletNames));
    for (int i = 0; i < o.outlets + o.unlinked; ++i) {
        const QString name = i < n ? QString::fromUtf8(kOutletNames[i]) : QStringLiteral("出品点%1").arg(i + 1);
        outlet.Run({OutletNo(i), name, i < o.outlets ? 3001 + i : 0});
    }
}

// Most items are linked to the warehouse; some have no code, a few another interface mode.
void WriteItems(const TSqliteConnection &db, const Options &o, Random &random)
{
    TSqliteStatement item(db, QStringLiteral("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode, "
                                             "FD_Price) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < o.items; ++i) {
        // Every twelfth item (11, 23, ...) gets code 0 and every seventeenth (16, 33, ...) gets
        // mode 1; item 203 gets both.
        const bool noCode = i % 12 == 11;
        const bool otherMode = i % 17 == 16;
        // Exactly one draw per item: a price from 10 to 499.
        item.Run({ItemNo(i), ItemName(i), otherMode ? 1 : 0, noCode ? 0 : 50001 + i, double(10 + random.Below(490))});
    }
}

// One bill line: its kind of issue and its quantity, mostly whole bottles, now and then a half,
// and a returned line.
QVector<QVariant> BillLine(const QString &billId, const Options &o, Random &random)
{
    // The draw splits the lines: 0–54 a plain line (55%), 55–64 a pack child (10%), 65–79 a free
    // line "F" (15%), 80–86 "E" (7%), 87–93 "S" (7%), and 94–99 "P" (6%).
    const int kind = random.Below(100);
    QString flag = QStringLiteral("N");
    int packChild = 0, autoFreed = 0, freeType = 0;
    if (kind < 55) {
    } else if (kind < 65) {
        packChild = 1;
    } else if (kind < 80) {
        flag = QStringLiteral("F");
        // Only the free branch draws twice more, so the number of draws a line uses depends on its
        // kind.
        autoFreed = random.Chance(30) ? 1 : 0;
        freeType = random.Below(5);
    } else if (kind < 87) {
        flag = QStringLiteral("E");
    } else if (kind < 94) {
        flag = QStringLiteral("S");
    } else {
        flag = QStringLiteral("P");
    }
    // A base of 1 to 6; 5% of lines add a half and 3% are negated, so 3 can become 3.5 and then
    // -3.5.
    double quantity = 1 + random.Below(6);
    if (random.Chance(5))
        quantity += 0.5;
    if (random.Chance(3))
        quantity = -quantity;
    // The item and outlet are drawn after the quantity draws; the list below then takes them in
    // its fixed order.
    const QString item = ItemNo(random.Below(o.items));
    const QString outlet = OutletNo(random.Below(o.outlets + o.unlinked));
    return {billId, item, outlet, quantity, flag, packChild, autoFreed, freeType};
}

// The closed bills of one day, with o.lines lines in all; billNo counts the bills over every day.
void WriteDay(TSqliteStatement &bill, TSqliteStatement &line, const QDate &day, const Options &o, Random &random,
              int &billNo)
{
    int written = 0;
    while (written < o.lines) {
        // Date digits followed by the six-digit running number: the first bill of a run, on
        // 2024-01-15, is "20240115000001". billNo does not restart, so every bill number in the
        // run differs.
        const QString billId = QStringLiteral("%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(++billNo, 6, 10, QLatin1Char('0'));
        // The room is drawn before the line count, from rooms 1 to 40.
        bill.Run({billId, Stamp(day), QStringLiteral("包厢%1").arg(1 + random.Below(40))});
        // Each bill gets 3 to 10 lines, but the inner loop stops at o.lines, so the last bill of
        // the day may be shorter and the day has exactly o.lines lines; with 0 lines no bill is
        // written.
        const int count = 3 + random.Below(8);
        for (int k = 0; k < count && written < o.lines; ++k, ++written)
            line.Run(BillLine(billId, o, random));
    }
}

void WriteBills(const TSqliteConnection &db, const Options &o, Random &random)
{
    TSqliteStatement bill(db, QStringLiteral("INSERT INTO His_Master (MT_ID, MT_Date, MT_Table) VALUES (?, ?, ?)"));
    TSqliteStatement line(db, QStringLiteral(
        "INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag, F_IfPackChild, F_AutoFreed, "
        "F_FreeType) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    int billNo = 0;
    // Integer division truncates toward zero. With 3 other days the offsets run from -1 to 2, one
    // day before and two after; with 1 they are 0 and 1, and with 0 only the business day.
    for (int offset = -o.otherDays / 2; offset <= o.otherDays - o.otherDays / 2; ++offset)
        WriteDay(bill, line, o.date.addDays(offset), o, random, billNo);
}

void WriteStoredLiquor(const TSqliteConnection &db, const Options &o, Random &random)
{
    TSqliteStatement wine(db, QStringLiteral(
        "INSERT INTO StoredWine (FD_No, SW_Quantity, SW_StorePrintSetNo, SW_StoreDate, SW_OpenedFlag, "
        "SW_TurnedStore, SW_CanceledFlag, SW_Resumed, SW_ResumeDate, SW_CustomerName) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const char *const surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄"};
    for (int i = 0; i < o.stored; ++i) {
        // Stored up to 59 days before the business day; a resume date lies up to 89 days after the
        // storing and can fall after the business day.
        const QDate stored = o.date.addDays(-random.Below(60));
        const bool resumed = random.Chance(30);
        // The draws happen in list order, and the resume date draws only for resumed entries, so
        // the draw count varies per entry.
        wine.Run({ItemNo(random.Below(o.items)), double(1 + random.Below(3)), OutletNo(random.Below(o.outlets + o.unlinked)),
                  Stamp(stored), random.Chance(10) ? 1 : 0, random.Chance(5) ? 1 : 0, random.Chance(5) ? 1 : 0,
                  resumed ? 1 : 0, resumed ? QVariant(Stamp(stored.addDays(random.Below(90)))) : QVariant(),
                  QStringLiteral("%1先生").arg(QString::fromUtf8(surnames[random.Below(8)]))});
    }
}

// Items, bills and stored liquor share one Random in this order, so changing --items alters every
// later draw even with the same seed.
void Fill(const TSqliteConnection &db, const Options &o)
{
    Random random(o.seed);
    WriteSettings(db);
    WriteOutlets(db, o);
    WriteItems(db, o, random);
    WriteBills(db, o, random);
    WriteStoredLiquor(db, o, random);
}

// A whole number of at least `minimum`, or the run stops with the option's name.
int Count(const QCommandLineParser &parser, const QCommandLineOption &option, int minimum)
{
    // A value that is not a number, or is below the minimum, throws with the option's name, the
    // minimum and the given text.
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
        // Each numbered option takes a value named N, defaulting to the given value, so
        // parser.value never comes back empty.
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
    // parse() reports errors instead of exiting, so they reach the caller as exceptions and share
    // main's error path.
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
    // toUInt rejects negative and non-numeric text, so a bad seed stops the run instead of
    // defaulting to 0.
    o.seed = parser.value(seed).toUInt(&ok);
    if (!ok)
        throw std::runtime_error("--seed needs a whole number, not '" + parser.value(seed).toStdString() + "'");
    o.outlets = Count(parser, outlets, 0);
    o.unlinked = Count(parser, unlinked, 0);
    // At least one item, since every bill line and stored entry draws Below(o.items).
    o.items = Count(parser, items, 1);
    o.lines = Count(parser, lines, 0);
    o.otherDays = Count(parser, otherDays, 0);
    o.stored = Count(parser, stored, 0);
    const QString day = parser.value(date);
    // Only the form yyyy-MM-dd is accepted; an impossible day such as 2024-02-30 is invalid and
    // throws.
    o.date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!o.date.isValid())
        throw std::runtime_error("--date needs a day as YYYY-MM-DD, not '" + day.toStdString() + "'");
    // Every bill line and stored entry draws an outlet from Below(outlets + unlinked), so the sum
    // must be at least 1.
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
        // The old file is removed so that the connection creates a new one and the schema's
        // statements start on an empty database.
        QFile::remove(options.out);
        const TSqliteConnection db(options.out, TSqliteConnection::Access::CreateReadWrite);
        CreateSchema(db, options.schema);
        // All rows are written in one transaction; an exception on the way skips the COMMIT.
        Exec(db, QStringLiteral("BEGIN"));
        Fill(db, options);
        Exec(db, QStringLiteral("COMMIT"));
        // ANALYZE runs after the data exists, so the statistics describe the rows just written.
        Exec(db, QStringLiteral("ANALYZE"));
    } catch (const std::exception &error) {
        // Every failure, from the options, the schema or the inserts, ends here with exit status
        // 1.
        std::fprintf(stderr, "salesdocs-venuegen: %s\n", error.what());
        return 1;
    }
    return 0;
}

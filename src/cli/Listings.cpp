/*
 * Builds the two text tables the command prints. One lists documents, each master row followed by
 * its detail rows with a column per quantity. The other lists one line per cell difference between
 * stored documents and a fresh computation. Both are laid out by FormatTable, with numeric columns
 * right-aligned.
 */
#include "cli/Listings.h"

#include "cli/TextTable.h"
#include "generate/BusinessDate.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

// The stamp is seconds since the epoch. Adding kStampUtcOffsetSeconds and formatting as UTC gives
// the wall-clock time, independent of the machine's time zone.
QString StampAsLocalTime(uint32_t stamp)
{
    return QDateTime::fromSecsSinceEpoch(qint64(stamp) + kStampUtcOffsetSeconds, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A null value means that side lacks the document or row, so it is shown as 无 rather than an empty
// cell.
QString Cell(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("无") : value.toString();
}

}

QString DocumentListing(const std::vector<SalesDocument> &documents)
{
    QList<QStringList> masters;
    QList<QStringList> details;
    for (const SalesDocument &d : documents) {
        // The raw stamp and its formatted time appear side by side, so a stored stamp can be
        // checked against its date.
        masters << QStringList{QString::number(d.documentId), d.master.siteId, d.master.warehouseId, d.outlet.number,
                               d.outlet.name, QString::number(d.master.businessDateStamp),
                               StampAsLocalTime(d.master.businessDateStamp)};
        for (const DetailRow &row : d.details) {
            // Four fixed cells, then one cell per quantity in the row's order.
            QStringList cells{QString::number(row.documentId), QString::number(row.itemCode), row.itemNo, row.itemName};
            for (const int32_t quantity : row.quantities)
                cells << QString::number(quantity);
            details << cells;
        }
    }
    QStringList detailHeadings{QStringLiteral("单号"), QStringLiteral("货品"), QStringLiteral("编号"), QStringLiteral("品名")};
    QList<int> quantityColumns;
    // The quantity headings follow kDetailQuantityColumns. Their indexes start at 4 after the
    // fixed headings, and these are the right-aligned columns.
    for (std::size_t i = 0; i < kDetailQuantityColumns.size(); ++i) {
        quantityColumns << detailHeadings.size();
        detailHeadings << ColumnLabel(QuantityColumn(i));
    }
    return QStringLiteral("营业销售单(主表)\n")
        + FormatTable({QStringLiteral("单号"), QStringLiteral("场所"), QStringLiteral("仓库"), QStringLiteral("出品点"),
                       QStringLiteral("名称"), QStringLiteral("营业日期戳"), QStringLiteral("营业日期")},
                      masters)
        + QStringLiteral("\n营业销售单(明细)\n") + FormatTable(detailHeadings, details, quantityColumns);
}

QString DifferenceListing(const QDate &day, const std::vector<DocumentDifference> &differences)
{
    QList<QStringList> rows;
    for (const DocumentDifference &d : differences)
        rows << QStringList{day.toString(Qt::ISODate), d.outletNo, d.warehouseId, d.itemNo, d.itemName,
                            ColumnLabel(d.column), Cell(d.stored), Cell(d.now)};
    // Columns 6 and 7 are the stored value and the value now; they are right-aligned.
    return FormatTable({QStringLiteral("日期"), QStringLiteral("出品点"), QStringLiteral("仓库"), QStringLiteral("编号"),
                        QStringLiteral("品名"), QStringLiteral("项目"), QStringLiteral("已存"), QStringLiteral("现算")},
                       rows, {6, 7});
}

/*
 * Pairs stored and recomputed sales documents, then their detail rows, and turns each mismatch
 * into a DocumentDifference. CompareDocuments pairs documents by normalized warehouse key through
 * PairUp and hands each pair to Comparison. Comparison pairs the rows by item number with the same
 * PairUp and appends differences to the caller's vector, tagging each with the warehouse and
 * outlet of the current document. QuantityColumn, ColumnName and ColumnLabel map a DocumentColumn
 * to its table column and heading, the quantities counting on from FirstQuantity.
 */
#include "generate/DocumentComparison.h"

#include "data/Tables.h"

#include <QHash>
#include <deque>
#include <unordered_set>
#include <utility>

namespace {

const char *const kQuantityLabels[] = {"销售", "套餐", "公司送", "经理送", "会员卡送",
                                       "充值送", "积分兑", "存酒兑", "出库合计", "存酒数"};
// The labels are indexed with the same offsets as kDetailQuantityColumns, so the two lists must
// keep the same length and order.
static_assert(std::size(kQuantityLabels) == kDetailQuantityColumns.size());

// A warehouse id as the master row's column holds it: the stored text of a number column loses
// leading zeros and blanks that the outlet's text may have.
QString WarehouseKey(const QString &id)
{
    // Only the pairing key is normalized: " 007" trims to "7", while text that is not a whole
    // number comes back untrimmed.
    bool isNumber = false;
    const qlonglong number = id.trimmed().toLongLong(&isNumber);
    return isNumber ? QString::number(number) : id;
}

// Pairs the k-th stored element with the k-th recomputed one of the same key: recomputed ones in
// their order (with no partner where the stored side has run out), then stored ones left over.
template <typename T, typename Key>
std::vector<std::pair<const T *, const T *>> PairUp(const std::vector<T> &stored, const std::vector<T> &now, Key key)
{
    // One queue per key, in stored order, so duplicates of a key pair off first-come first-served.
    QHash<QString, std::deque<const T *>> waiting;
    for (const T &s : stored)
        waiting[key(s)].push_back(&s);
    std::vector<std::pair<const T *, const T *>> pairs;
    // Membership is by address, so two equal stored elements stay distinct; the pointers are only
    // valid while both input vectors live unchanged.
    std::unordered_set<const T *> paired;
    // Stored A1, A2, B against recomputed A, C gives (A1,A), (null,C), (A2,null), (B,null).
    for (const T &n : now) {
        // operator[] also creates an empty queue for a key that only the recomputed side has,
        // which yields no partner.
        std::deque<const T *> &queue = waiting[key(n)];
        const T *partner = queue.empty() ? nullptr : queue.front();
        if (partner) {
            queue.pop_front();
            paired.insert(partner);
        }
        pairs.emplace_back(partner, &n);
    }
    for (const T &s : stored)
        if (!paired.count(&s))
            pairs.emplace_back(&s, nullptr);
    return pairs;
}

class Comparison {
public:
    explicit Comparison(std::vector<DocumentDifference> &out) : m_out(out) {}

    void Documents(const SalesDocument *stored, const SalesDocument *now)
    {
        // PairUp never yields a pair with both sides null, so one of them can be dereferenced.
        const SalesDocument &either = now ? *now : *stored;
        // The raw warehouse id is reported, not the normalized key that paired the documents.
        m_warehouse = either.master.warehouseId;
        // A document read back from the database carries no outlet, so only the recomputed side
        // supplies one.
        m_outlet = now ? now->outlet.number : QString();
        if (!stored || !now)
            Add({}, {}, DocumentColumn::Document, RowCount(stored), RowCount(now));
        const auto key = [](const DetailRow &row) { return row.itemNo; };
        // An absent side is replaced by an empty row list, so every row of the present side comes
        // out one-sided.
        for (const auto &[s, n] : PairUp(stored ? stored->details : kNone, now ? now->details : kNone, key))
            Rows(s, n);
    }

private:
    static QVariant RowCount(const SalesDocument *document)
    {
        return document ? QVariant(int(document->details.size())) : QVariant();
    }

    void Rows(const DetailRow *stored, const DetailRow *now)
    {
        const DetailRow &either = now ? *now : *stored;
        // A missing row yields a null QVariant, which is how DocumentDifference marks the absent
        // side.
        auto value = [](const DetailRow *row, auto member) { return row ? QVariant(member(*row)) : QVariant(); };
        if (stored && now) {
            if (stored->itemCode != now->itemCode)
                Add(either, DocumentColumn::ItemCode, stored->itemCode, now->itemCode);
            if (stored->itemName != now->itemName)
                Add(either, DocumentColumn::ItemName, stored->itemName, now->itemName);
        } else {
            // A one-sided row always reports its name, even when all its quantities are 0.
            Add(either, DocumentColumn::ItemName, value(stored, [](const DetailRow &r) { return r.itemName; }),
                value(now, [](const DetailRow &r) { return r.itemName; }));
        }
        for (std::size_t i = 0; i < either.quantities.size(); ++i) {
            const QVariant s = value(stored, [i](const DetailRow &r) { return r.quantities[i]; });
            const QVariant n = value(now, [i](const DetailRow &r) { return r.quantities[i]; });
            // A one-sided row reports only its non-zero quantities; a paired row reports every
            // quantity that differs, zeros included.
            const bool differs = stored && now ? s != n : either.quantities[i] != 0;
            if (differs)
                Add(either, QuantityColumn(i), s, n);
        }
    }

    void Add(const DetailRow &row, DocumentColumn column, const QVariant &stored, const QVariant &now)
    {
        Add(row.itemNo, row.itemName, column, stored, now);
    }

    void Add(const QString &itemNo, const QString &itemName, DocumentColumn column, const QVariant &stored,
             const QVariant &now)
    {
        m_out.push_back({m_warehouse, m_outlet, itemNo, itemName, column, stored, now});
    }

    // A static empty vector outlives every pair that points into it.
    static inline const std::vector<DetailRow> kNone{};
    std::vector<DocumentDifference> &m_out;
    QString m_warehouse;
    QString m_outlet;
};

}

DocumentColumn QuantityColumn(std::size_t index)
{
    // Index 0 maps to FirstQuantity and index 9 to the tenth quantity column.
    return static_cast<DocumentColumn>(static_cast<std::size_t>(DocumentColumn::FirstQuantity) + index);
}

QString ColumnName(DocumentColumn column)
{
    namespace D = Tables::CKY_YingYeXiaoShouMingXi;
    switch (column) {
    case DocumentColumn::Document: return QStringLiteral("CKY_YingYeXiaoShou");
    case DocumentColumn::ItemCode: return QLatin1String(D::CKHP_ID);
    case DocumentColumn::ItemName: return QLatin1String(D::CKYYXSMX_FoodName);
    default: break;
    }
    // at() throws std::out_of_range for a value past the ten quantity columns.
    return QLatin1String(kDetailQuantityColumns.at(std::size_t(column) - std::size_t(DocumentColumn::FirstQuantity)));
}

QString ColumnLabel(DocumentColumn column)
{
    switch (column) {
    case DocumentColumn::Document: return QStringLiteral("销售单(明细行数)");
    case DocumentColumn::ItemCode: return QStringLiteral("货品");
    case DocumentColumn::ItemName: return QStringLiteral("品名");
    default: break;
    }
    return QString::fromUtf8(kQuantityLabels[std::size_t(column) - std::size_t(DocumentColumn::FirstQuantity)]);
}

std::vector<DocumentDifference> CompareDocuments(const std::vector<SalesDocument> &stored,
                                                 const std::vector<SalesDocument> &now)
{
    std::vector<DocumentDifference> differences;
    Comparison comparison(differences);
    const auto key = [](const SalesDocument &d) { return WarehouseKey(d.master.warehouseId); };
    // Differences come out in pair order: recomputed documents first, then those only stored.
    for (const auto &[s, n] : PairUp(stored, now, key))
        comparison.Documents(s, n);
    return differences;
}

#pragma once
// Every SQL text that a generation run sends, in SQL Server's dialect and exactly as it is sent:
// the checks, the reads, the empty results that rows are inserted on, and the per-outlet
// aggregation query with the names of its result columns. The run, the benchmark's floor printer
// and the tests all take them from here, so that what is measured and tested is what is sent.
#include <QString>
#include <cstdint>

// Doubles every single quote and encloses the text in single quotes: one SQL string literal.
QString QuotedSqlText(const QString &text);

namespace RunStatements {

// Whether the venue's warehouse interface mode is set, and to what (its SP_Value).
inline const QString kParameterCheck = QStringLiteral("Select * From ZY_SysPara Where SP_Name='仓库接口模式'");

// A closed bill of the business date; sqlDateText is the SQL date text, quotes included.
QString BusinessDataCheck(const QString &sqlDateText);

// A detail row of a document of the business date, found by the date's Unix time stamp.
QString ExistingDocumentCheck(uint32_t businessDateStamp);

// The site id, SI_CS_ID of the first row.
inline const QString kSiteQuery = QStringLiteral(" Select SI_CS_ID,SI_CS_Name from Sys_SysInfo");

// The outlets linked to a warehouse.
inline const QString kOutletQuery = QStringLiteral("Select * from PrintFoodSet where PFS_CangKuID>0");

// Empty results of the two document tables, every column and no row, that rows are inserted on.
inline const QString kMasterTableQuery = QStringLiteral("select top 0 * from CKY_YingYeXiaoShou");
inline const QString kDetailTableQuery = QStringLiteral("Select top 0 * from CKY_YingYeXiaoShouMingXi");

// The documents stored for a business date (its Unix time stamp), for a verification to compare
// with: the master rows in the order they were written, and the detail rows of all of them in the
// order they were written.
QString StoredMasterRows(uint32_t businessDateStamp);
QString StoredDetailRows(uint32_t businessDateStamp);

// The per-outlet query: for the business date (its SQL date text, quotes included) and one
// outlet, one row per warehouse-linked item issued there that day or held there as stored
// liquor, with the quantities by kind, their total and the stock. The text is fixed byte for
// byte; its result columns are named below.
QString OutletSalesQuery(const QString &sqlDateText, const QString &outletNo);

// The result columns of OutletSalesQuery, as its text names them.
namespace OutletSales {
inline constexpr char FD_No[] = "FD_No";
inline constexpr char FD_Name[] = "FD_Name";
inline constexpr char FD_WaveInterFaceCode[] = "FD_WaveInterFaceCode";
inline constexpr char XS[] = "XS";                   // sales
inline constexpr char TCP[] = "TCP";                 // package components
inline constexpr char GSS[] = "GSS";                 // company gifts
inline constexpr char JLS[] = "JLS";                 // manager gifts
inline constexpr char HYKS[] = "HYKS";               // member-card gifts
inline constexpr char HYCZS[] = "HYCZS";             // member top-up gifts
inline constexpr char JFDH[] = "JFDH";               // points redemptions
inline constexpr char CJDH[] = "CJDH";               // stored-liquor redemptions
inline constexpr char ShuLiang[] = "ShuLiang";       // total issued
inline constexpr char CunJiuKuCun[] = "CunJiuKuCun"; // stored liquor held

// All of them, in the order of the result.
inline constexpr const char *Columns[] = {FD_No, FD_Name, FD_WaveInterFaceCode, XS,   TCP,      GSS,        JLS,
                                          HYKS,  HYCZS,   JFDH,                 CJDH, ShuLiang, CunJiuKuCun};
} // namespace OutletSales

} // namespace RunStatements

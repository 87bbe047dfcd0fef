#pragma once
// A small venue with every kind of bill line and stored liquor, and the documents of 2024-01-15
// worked out by hand: the generation's own tests run on it, and the SQL Server path's tests run
// the same day through FreeTDS. Venue: anything with Exec(sql) on a SQLite venue file.
#include <QString>
#include <QStringList>

namespace WorkedOutVenue {

// A small venue with every kind of line, worked out by hand below.
template <typename Venue>
void FillVenue(Venue &v)
{
    v.Exec("INSERT INTO ZY_SysPara (SP_Name, SP_Value) VALUES ('仓库接口模式', '1')");
    v.Exec("INSERT INTO Sys_SysInfo (SI_CS_ID, SI_CS_Name) VALUES (12, '测试店')");
    v.Exec("INSERT INTO PrintFoodSet (PFS_No, PFS_CangKuID) VALUES "
           "('A01', 7), ('B''02', 8), ('C03', 0), (' D04 ', 9)");
    v.Exec("INSERT INTO Food (FD_No, FD_Name, FD_WaveInterFaceMode, FD_WaveInterFaceCode) VALUES "
           "('1001', '啤酒', 0, 501), ('1002', '红酒', 0, 502), ('1003', '果盘', 0, 0), "
           "('1004', '洋酒', 1, 504), ('1005', '可乐', 0, 505), ('1006', '威士忌', 0, 506), "
           "('1007', '白酒', 0, 507)");
    v.Exec("INSERT INTO His_Master (MT_ID, MT_Date) VALUES "
           "('M1', '2024-01-15 00:00:00.000'), ('M2', '2024-01-14 00:00:00.000'), "
           "('M3', '2024-01-15 00:00:00.000')");
    v.Exec("INSERT INTO His_Folio (MT_ID, FD_No, F_OutPrintSetNo, F_Quantity, F_Flag, F_IfPackChild, "
           "F_AutoFreed, F_FreeType) VALUES "
           // 1001 at A01: one line of every kind
           "('M1', '1001', 'A01', 2, 'N', 0, 0, 0),"
           "('M1', '1001', 'A01', 1, 'N', 1, 0, 0),"
           "('M1', '1001', 'A01', 1, 'F', 0, 1, 0),"
           "('M1', '1001', 'A01', 1, 'F', 0, 0, 0),"
           "('M1', '1001', 'A01', 1, 'F', 0, 0, 1),"
           "('M1', '1001', 'A01', 1, 'F', 0, 0, 2),"
           "('M1', '1001', 'A01', 1, 'F', 0, 0, 3),"
           "('M1', '1001', 'A01', 1, 'F', 0, 0, 4),"  // a gift of no known kind: total only
           "('M3', '1001', 'A01', 1, 'E', 0, 0, 0),"
           "('M3', '1001', 'A01', 1, 'S', 0, 0, 0),"
           "('M3', '1001', 'A01', 5, 'P', 0, 0, 0),"  // left out everywhere
           "('M3', '1001', 'A01', 1, 'X', 0, 0, 0),"  // an unknown flag: total only
           "('M2', '1001', 'A01', 100, 'N', 0, 0, 0),"  // another day
           // halves round to even
           "('M1', '1002', 'A01', 2.5, 'N', 0, 0, 0),"
           "('M1', '1002', 'A01', 3.5, 'E', 0, 0, 0),"
           // items that are not linked
           "('M1', '1003', 'A01', 4, 'N', 0, 0, 0),"
           "('M1', '1004', 'A01', 4, 'N', 0, 0, 0),"
           // lines summing to 0: without and with stored liquor
           "('M1', '1005', 'A01', 2, 'N', 0, 0, 0),"
           "('M1', '1005', 'A01', -2, 'N', 0, 0, 0),"
           "('M1', '1006', 'A01', 1, 'N', 0, 0, 0),"
           "('M1', '1006', 'A01', -1, 'N', 0, 0, 0),"
           // other outlets
           "('M1', '1001', 'B''02', 7, 'N', 0, 0, 0),"
           "('M1', '1002', 'C03', 9, 'N', 0, 0, 0)");
    v.Exec("INSERT INTO StoredWine (FD_No, SW_Quantity, SW_StorePrintSetNo, SW_StoreDate, SW_OpenedFlag, "
           "SW_TurnedStore, SW_CanceledFlag, SW_Resumed, SW_ResumeDate) VALUES "
           "('1001', 4, 'A01', '2024-01-10 00:00:00.000', 0, 0, 0, 0, NULL),"    // held
           "('1001', 10, 'A01', '2024-01-10 00:00:00.000', 1, 0, 0, 0, NULL),"   // opened
           "('1001', 20, 'A01', '2024-01-10 00:00:00.000', 0, 1, 0, 0, NULL),"   // turned store
           "('1001', 40, 'A01', '2024-01-10 00:00:00.000', 0, 0, 1, 0, NULL),"   // cancelled
           "('1001', 1, 'A01', '2024-01-15 00:00:00.000', 0, 0, 0, 0, NULL),"    // stored that day: held
           "('1001', 80, 'A01', '2024-01-16 00:00:00.000', 0, 0, 0, 0, NULL),"   // stored later
           "('1001', 2, 'A01', '2024-01-10 00:00:00.000', 0, 0, 0, 1, '2024-01-16 00:00:00.000'),"  // out later: held
           "('1001', 160, 'A01', '2024-01-10 00:00:00.000', 0, 0, 0, 1, '2024-01-15 00:00:00.000')," // out that day
           "('1001', 320, 'A01', '2024-01-10 00:00:00.000', 0, 0, 0, 1, '2024-01-14 00:00:00.000')," // out before
           "('1006', 3, 'A01', '2024-01-10 00:00:00.000', 0, 0, 0, 0, NULL),"
           "('1007', 6, 'A01', '2024-01-10 00:00:00.000', 0, 0, 0, 0, NULL),"
           "('1003', 5, 'A01', '2024-01-10 00:00:00.000', 0, 0, 0, 0, NULL),"    // not linked
           "('1007', 1, 'B''02', '2024-01-10 00:00:00.000', 0, 0, 0, 0, NULL)");
}

inline const char *const kDetailColumns =
    "SELECT m.CK_ID, d.CS_ID, d.CKHP_ID, d.CKYYXSMX_FoodNo, d.CKYYXSMX_FoodName, d.CKYYXSMX_XiaoShou, "
    "d.CKYYXSMX_TaoCanPei, d.CKYYXSMX_GongSiSong, d.CKYYXSMX_JingLiSong, d.CKYYXSMX_HuiYuanKaSong, "
    "d.CKYYXSMX_HuiYuanChongZhiSong, d.CKYYXSMX_JiFenDuiHuan, d.CKYYXSMX_CunJiuDuiHuan, "
    "d.CKYYXSMX_ChuKuHeJi, d.CKYYXSMX_CunJiuShu "
    "FROM CKY_YingYeXiaoShouMingXi d JOIN CKY_YingYeXiaoShou m ON m.CKYYXS_ID = d.CKYYXS_ID "
    "ORDER BY m.CK_ID, d.CKYYXSMX_FoodNo";

// The detail rows of the venue above for kDay.
// warehouse|site|code|no|name|XS|TCP|GSS|JLS|HYKS|HYCZS|JFDH|CJDH|total|stock
inline const QStringList kWorkedOutDetails = {
    "7|12|501|1001|啤酒|2|1|1|2|1|1|1|1|12|7",
    "7|12|502|1002|红酒|2|0|0|0|0|0|4|0|6|0",
    "7|12|506|1006|威士忌|0|0|0|0|0|0|0|0|0|3",
    "7|12|507|1007|白酒|0|0|0|0|0|0|0|0|0|6",
    "8|12|501|1001|啤酒|7|0|0|0|0|0|0|0|7|0",
    "8|12|507|1007|白酒|0|0|0|0|0|0|0|0|0|1",
};

} // namespace WorkedOutVenue

#pragma once
// Names of the venue columns that the program reads from a result or assigns in a row, by field
// name. Field reads and assignments use these, so that a misspelt name fails to compile instead
// of at the venue. The run's SQL texts name their tables and columns themselves and are kept
// whole, as they are sent.

namespace Tables {

namespace ZY_SysPara {
inline constexpr char SP_Value[] = "SP_Value";
}

namespace Sys_SysInfo {
inline constexpr char SI_CS_ID[] = "SI_CS_ID";
}

namespace PrintFoodSet {
inline constexpr char PFS_No[] = "PFS_No";
inline constexpr char PFS_CangKuID[] = "PFS_CangKuID";
inline constexpr char PFS_Name[] = "PFS_Name";  // shown where the venue has it, never required
}

namespace CKY_YingYeXiaoShou {
inline constexpr char CKYYXS_ID[] = "CKYYXS_ID";
inline constexpr char CS_ID[] = "CS_ID";
inline constexpr char CK_ID[] = "CK_ID";
inline constexpr char CKYYXS_Date[] = "CKYYXS_Date";
}

namespace CKY_YingYeXiaoShouMingXi {
inline constexpr char CKYYXSMX_ID[] = "CKYYXSMX_ID";
inline constexpr char CKYYXS_ID[] = "CKYYXS_ID";
inline constexpr char CS_ID[] = "CS_ID";
inline constexpr char CKHP_ID[] = "CKHP_ID";
inline constexpr char CKYYXSMX_FoodNo[] = "CKYYXSMX_FoodNo";
inline constexpr char CKYYXSMX_FoodName[] = "CKYYXSMX_FoodName";
inline constexpr char CKYYXSMX_XiaoShou[] = "CKYYXSMX_XiaoShou";
inline constexpr char CKYYXSMX_TaoCanPei[] = "CKYYXSMX_TaoCanPei";
inline constexpr char CKYYXSMX_GongSiSong[] = "CKYYXSMX_GongSiSong";
inline constexpr char CKYYXSMX_JingLiSong[] = "CKYYXSMX_JingLiSong";
inline constexpr char CKYYXSMX_HuiYuanKaSong[] = "CKYYXSMX_HuiYuanKaSong";
inline constexpr char CKYYXSMX_HuiYuanChongZhiSong[] = "CKYYXSMX_HuiYuanChongZhiSong";
inline constexpr char CKYYXSMX_JiFenDuiHuan[] = "CKYYXSMX_JiFenDuiHuan";
inline constexpr char CKYYXSMX_CunJiuDuiHuan[] = "CKYYXSMX_CunJiuDuiHuan";
inline constexpr char CKYYXSMX_ChuKuHeJi[] = "CKYYXSMX_ChuKuHeJi";
inline constexpr char CKYYXSMX_CunJiuShu[] = "CKYYXSMX_CunJiuShu";
inline constexpr char CKYYXSMX_CreateTime[] = "CKYYXSMX_CreateTime";
}

} // namespace Tables

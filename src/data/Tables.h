#pragma once
// Names of the venue tables and of the columns the program reads or writes. Field reads and
// assignments use these, so that a misspelt name fails to compile instead of at the venue; the
// fixed SQL texts of the run are kept whole, as they are sent.

namespace Tables {

namespace ZY_SysPara {
inline constexpr char Table[] = "ZY_SysPara";
inline constexpr char SP_Name[] = "SP_Name";
inline constexpr char SP_Value[] = "SP_Value";
}

namespace Sys_SysInfo {
inline constexpr char Table[] = "Sys_SysInfo";
inline constexpr char SI_CS_ID[] = "SI_CS_ID";
inline constexpr char SI_CS_Name[] = "SI_CS_Name";
}

namespace PrintFoodSet {
inline constexpr char Table[] = "PrintFoodSet";
inline constexpr char PFS_No[] = "PFS_No";
inline constexpr char PFS_CangKuID[] = "PFS_CangKuID";
}

namespace His_Master {
inline constexpr char Table[] = "His_Master";
inline constexpr char MT_ID[] = "MT_ID";
inline constexpr char MT_Date[] = "MT_Date";
}

namespace His_Folio {
inline constexpr char Table[] = "His_Folio";
inline constexpr char MT_ID[] = "MT_ID";
inline constexpr char FD_No[] = "FD_No";
inline constexpr char F_OutPrintSetNo[] = "F_OutPrintSetNo";
inline constexpr char F_Quantity[] = "F_Quantity";
inline constexpr char F_Flag[] = "F_Flag";
inline constexpr char F_IfPackChild[] = "F_IfPackChild";
inline constexpr char F_AutoFreed[] = "F_AutoFreed";
inline constexpr char F_FreeType[] = "F_FreeType";
}

namespace Food {
inline constexpr char Table[] = "Food";
inline constexpr char FD_No[] = "FD_No";
inline constexpr char FD_Name[] = "FD_Name";
inline constexpr char FD_WaveInterFaceMode[] = "FD_WaveInterFaceMode";
inline constexpr char FD_WaveInterFaceCode[] = "FD_WaveInterFaceCode";
}

namespace StoredWine {
inline constexpr char Table[] = "StoredWine";
inline constexpr char FD_No[] = "FD_No";
inline constexpr char SW_Quantity[] = "SW_Quantity";
inline constexpr char SW_StorePrintSetNo[] = "SW_StorePrintSetNo";
inline constexpr char SW_StoreDate[] = "SW_StoreDate";
inline constexpr char SW_OpenedFlag[] = "SW_OpenedFlag";
inline constexpr char SW_TurnedStore[] = "SW_TurnedStore";
inline constexpr char SW_CanceledFlag[] = "SW_CanceledFlag";
inline constexpr char SW_Resumed[] = "SW_Resumed";
inline constexpr char SW_ResumeDate[] = "SW_ResumeDate";
}

namespace CKY_YingYeXiaoShou {
inline constexpr char Table[] = "CKY_YingYeXiaoShou";
inline constexpr char CKYYXS_ID[] = "CKYYXS_ID";
inline constexpr char CS_ID[] = "CS_ID";
inline constexpr char CK_ID[] = "CK_ID";
inline constexpr char CKYYXS_Date[] = "CKYYXS_Date";
}

namespace CKY_YingYeXiaoShouMingXi {
inline constexpr char Table[] = "CKY_YingYeXiaoShouMingXi";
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

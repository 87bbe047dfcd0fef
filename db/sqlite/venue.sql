-- Venue database, SQLite form: the tables that the sales-document generation reads and writes.
-- Date columns are declared DATETIME and hold text 'YYYY-MM-DD HH:MM:SS.SSS'. Columns appear in
-- an order of their own and some are not used by the program: nothing may rely on positions.

CREATE TABLE ZY_SysPara (
    SP_Memo        TEXT,
    SP_Value       TEXT,
    SP_ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    SP_Name        TEXT NOT NULL,
    SP_Group       TEXT DEFAULT ''
);

CREATE TABLE Sys_SysInfo (
    SI_Address     TEXT,
    SI_CS_Name     TEXT,
    SI_Version     TEXT DEFAULT '1.0',
    SI_CS_ID       INTEGER
);

CREATE TABLE PrintFoodSet (
    PFS_Name       TEXT,
    PFS_CangKuID   INTEGER DEFAULT 0,
    PFS_PrinterName TEXT,
    PFS_No         TEXT NOT NULL PRIMARY KEY,
    PFS_Enabled    INTEGER DEFAULT 1
);

CREATE TABLE His_Master (
    MT_Table       TEXT,
    MT_Date        DATETIME NOT NULL,
    MT_Guests      INTEGER DEFAULT 0,
    MT_ID          TEXT NOT NULL PRIMARY KEY,
    MT_CloseTime   DATETIME,
    MT_Amount      NUMERIC(18,2) DEFAULT 0
);

CREATE TABLE His_Folio (
    F_Price        NUMERIC(18,2) DEFAULT 0,
    F_Flag         TEXT NOT NULL DEFAULT 'N',
    F_FreeType     INTEGER DEFAULT 0,
    F_ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    F_Quantity     NUMERIC(18,4) DEFAULT 0,
    FD_No          TEXT NOT NULL,
    F_AutoFreed    INTEGER DEFAULT 0,
    MT_ID          TEXT NOT NULL,
    F_OrderTime    DATETIME,
    F_IfPackChild  INTEGER DEFAULT 0,
    F_OutPrintSetNo TEXT
);

CREATE TABLE Food (
    FD_Unit        TEXT,
    FD_WaveInterFaceCode INTEGER DEFAULT 0,
    FD_Name        TEXT,
    FD_Price       NUMERIC(18,2) DEFAULT 0,
    FD_WaveInterFaceMode INTEGER DEFAULT 0,
    FD_No          TEXT NOT NULL PRIMARY KEY
);

CREATE TABLE StoredWine (
    SW_Resumed     INTEGER DEFAULT 0,
    SW_StoreDate   DATETIME,
    SW_CustomerName TEXT,
    FD_No          TEXT NOT NULL,
    SW_CanceledFlag INTEGER DEFAULT 0,
    SW_ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    SW_Quantity    NUMERIC(18,4) DEFAULT 0,
    SW_TurnedStore INTEGER DEFAULT 0,
    SW_ResumeDate  DATETIME,
    SW_StorePrintSetNo TEXT,
    SW_OpenedFlag  INTEGER DEFAULT 0
);

CREATE TABLE CKY_YingYeXiaoShou (
    CKYYXS_Date    INTEGER,
    CK_ID          INTEGER,
    CKYYXS_Status  INTEGER NOT NULL DEFAULT 0,
    CKYYXS_ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    CS_ID          INTEGER,
    CKYYXS_Remark  TEXT DEFAULT 'pending upload'
);

CREATE TABLE CKY_YingYeXiaoShouMingXi (
    CKYYXSMX_FoodName TEXT,
    CKYYXSMX_XiaoShou INTEGER DEFAULT 0,
    CS_ID          INTEGER,
    CKYYXSMX_CunJiuShu INTEGER DEFAULT 0,
    CKYYXSMX_ID    INTEGER PRIMARY KEY AUTOINCREMENT,
    CKYYXSMX_TaoCanPei INTEGER DEFAULT 0,
    CKYYXSMX_GongSiSong INTEGER DEFAULT 0,
    CKYYXS_ID      INTEGER NOT NULL,
    CKYYXSMX_JingLiSong INTEGER DEFAULT 0,
    CKYYXSMX_HuiYuanKaSong INTEGER DEFAULT 0,
    CKYYXSMX_FoodNo TEXT,
    CKYYXSMX_HuiYuanChongZhiSong INTEGER DEFAULT 0,
    CKYYXSMX_JiFenDuiHuan INTEGER DEFAULT 0,
    CKHP_ID        INTEGER,
    CKYYXSMX_CunJiuDuiHuan INTEGER DEFAULT 0,
    CKYYXSMX_ChuKuHeJi INTEGER DEFAULT 0,
    CKYYXSMX_Uploaded INTEGER NOT NULL DEFAULT 0,
    CKYYXSMX_CreateTime INTEGER
);

CREATE INDEX IX_His_Master_MT_Date ON His_Master (MT_Date);
CREATE INDEX IX_His_Folio_MT_ID ON His_Folio (MT_ID);
CREATE INDEX IX_His_Folio_F_OutPrintSetNo ON His_Folio (F_OutPrintSetNo);
CREATE INDEX IX_StoredWine_SW_StorePrintSetNo ON StoredWine (SW_StorePrintSetNo);
CREATE INDEX IX_CKY_YingYeXiaoShou_CKYYXS_Date ON CKY_YingYeXiaoShou (CKYYXS_Date);
CREATE INDEX IX_CKY_YingYeXiaoShouMingXi_CKYYXS_ID ON CKY_YingYeXiaoShouMingXi (CKYYXS_ID);

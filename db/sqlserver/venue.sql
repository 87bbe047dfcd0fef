-- Venue database, SQL Server form: the tables that the sales-document generation reads and
-- writes, for a test database. Columns appear in an order of their own and some are not used by
-- the program: nothing may rely on positions.

CREATE TABLE ZY_SysPara (
    SP_Memo        nvarchar(200) NULL,
    SP_Value       nvarchar(100) NULL,
    SP_ID          int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    SP_Name        nvarchar(50) NOT NULL,
    SP_Group       nvarchar(50) NULL DEFAULT ''
);

CREATE TABLE Sys_SysInfo (
    SI_Address     nvarchar(200) NULL,
    SI_CS_Name     nvarchar(100) NULL,
    SI_Version     varchar(20) NULL DEFAULT '1.0',
    SI_CS_ID       int NULL
);

CREATE TABLE PrintFoodSet (
    PFS_Name       nvarchar(50) NULL,
    PFS_CangKuID   int NULL DEFAULT 0,
    PFS_PrinterName nvarchar(100) NULL,
    PFS_No         varchar(20) NOT NULL PRIMARY KEY,
    PFS_Enabled    int NULL DEFAULT 1
);

CREATE TABLE His_Master (
    MT_Table       nvarchar(20) NULL,
    MT_Date        datetime NOT NULL,
    MT_Guests      int NULL DEFAULT 0,
    MT_ID          varchar(30) NOT NULL PRIMARY KEY,
    MT_CloseTime   datetime NULL,
    MT_Amount      decimal(18,2) NULL DEFAULT 0
);

CREATE TABLE His_Folio (
    F_Price        decimal(18,2) NULL DEFAULT 0,
    F_Flag         char(1) NOT NULL DEFAULT 'N',
    F_FreeType     int NULL DEFAULT 0,
    F_ID           int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    F_Quantity     decimal(18,4) NULL DEFAULT 0,
    FD_No          varchar(20) NOT NULL,
    F_AutoFreed    int NULL DEFAULT 0,
    MT_ID          varchar(30) NOT NULL,
    F_OrderTime    datetime NULL,
    F_IfPackChild  int NULL DEFAULT 0,
    F_OutPrintSetNo varchar(20) NULL
);

CREATE TABLE Food (
    FD_Unit        nvarchar(10) NULL,
    FD_WaveInterFaceCode int NULL DEFAULT 0,
    FD_Name        nvarchar(100) NULL,
    FD_Price       decimal(18,2) NULL DEFAULT 0,
    FD_WaveInterFaceMode int NULL DEFAULT 0,
    FD_No          varchar(20) NOT NULL PRIMARY KEY
);

CREATE TABLE StoredWine (
    SW_Resumed     int NULL DEFAULT 0,
    SW_StoreDate   datetime NULL,
    SW_CustomerName nvarchar(50) NULL,
    FD_No          varchar(20) NOT NULL,
    SW_CanceledFlag int NULL DEFAULT 0,
    SW_ID          int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    SW_Quantity    decimal(18,4) NULL DEFAULT 0,
    SW_TurnedStore int NULL DEFAULT 0,
    SW_ResumeDate  datetime NULL,
    SW_StorePrintSetNo varchar(20) NULL,
    SW_OpenedFlag  int NULL DEFAULT 0
);

CREATE TABLE CKY_YingYeXiaoShou (
    CKYYXS_Date    bigint NULL,
    CK_ID          int NULL,
    CKYYXS_Status  int NOT NULL DEFAULT 0,
    CKYYXS_ID      int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    CS_ID          int NULL,
    CKYYXS_Remark  nvarchar(100) NULL DEFAULT 'pending upload'
);

CREATE TABLE CKY_YingYeXiaoShouMingXi (
    CKYYXSMX_FoodName nvarchar(100) NULL,
    CKYYXSMX_XiaoShou int NULL DEFAULT 0,
    CS_ID          int NULL,
    CKYYXSMX_CunJiuShu int NULL DEFAULT 0,
    CKYYXSMX_ID    int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    CKYYXSMX_TaoCanPei int NULL DEFAULT 0,
    CKYYXSMX_GongSiSong int NULL DEFAULT 0,
    CKYYXS_ID      int NOT NULL,
    CKYYXSMX_JingLiSong int NULL DEFAULT 0,
    CKYYXSMX_HuiYuanKaSong int NULL DEFAULT 0,
    CKYYXSMX_FoodNo varchar(20) NULL,
    CKYYXSMX_HuiYuanChongZhiSong int NULL DEFAULT 0,
    CKYYXSMX_JiFenDuiHuan int NULL DEFAULT 0,
    CKHP_ID        int NULL,
    CKYYXSMX_CunJiuDuiHuan int NULL DEFAULT 0,
    CKYYXSMX_ChuKuHeJi int NULL DEFAULT 0,
    CKYYXSMX_Uploaded int NOT NULL DEFAULT 0,
    CKYYXSMX_CreateTime bigint NULL
);

CREATE INDEX IX_His_Master_MT_Date ON His_Master (MT_Date);
CREATE INDEX IX_His_Folio_MT_ID ON His_Folio (MT_ID);
CREATE INDEX IX_His_Folio_F_OutPrintSetNo ON His_Folio (F_OutPrintSetNo);
CREATE INDEX IX_StoredWine_SW_StorePrintSetNo ON StoredWine (SW_StorePrintSetNo);
CREATE INDEX IX_CKY_YingYeXiaoShou_CKYYXS_Date ON CKY_YingYeXiaoShou (CKYYXS_Date);
CREATE INDEX IX_CKY_YingYeXiaoShouMingXi_CKYYXS_ID ON CKY_YingYeXiaoShouMingXi (CKYYXS_ID);

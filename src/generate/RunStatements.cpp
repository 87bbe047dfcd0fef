/*
 * Builds the SQL texts of a generation run by plain concatenation. The checks and reads of a date
 * take it in one of two forms: the quoted SQL date text, appended as given, or the date's Unix
 * stamp, appended as a bare number. The outlet query quotes its outlet number itself through
 * QuotedSqlText. It full-joins the day's per-item issue totals at an outlet with the stored liquor
 * held there on that date, so an item shows up when it was issued, held, or both.
 */
#include "generate/RunStatements.h"

#include <QStringList>

QString QuotedSqlText(const QString &text)
{
    QString doubled = text;
    // Quotes inside the text are doubled before the enclosing quotes are added, so only the inner
    // ones are doubled: O'Neil becomes 'O''Neil'.
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

namespace RunStatements {

QString BusinessDataCheck(const QString &sqlDateText)
{
    // The date text goes in unchanged, so the caller must pass it with its quotes; the answer is
    // whether a row comes back at all.
    return QStringLiteral("Select top 1 * From His_Master Where MT_Date=") + sqlDateText;
}

QString ExistingDocumentCheck(uint32_t businessDateStamp)
{
    // The join needs a detail row, so a master row of the date that has no detail row does not
    // count as an existing document.
    return QStringLiteral(" Select Top 1 MX.CKYYXSMX_ID  From CKY_YingYeXiaoShou YYXS,CKY_YingYeXiaoShouMingXi MX"
                          " Where YYXS.CKYYXS_ID=MX.CKYYXS_ID And YYXS.CKYYXS_Date=")
           + QString::number(businessDateStamp);
}

QString StoredMasterRows(uint32_t businessDateStamp)
{
    // Ordered by key, so the reader gets the master rows in key order and can index them as they
    // arrive.
    return QStringLiteral("Select CKYYXS_ID,CS_ID,CK_ID,CKYYXS_Date From CKY_YingYeXiaoShou Where CKYYXS_Date=")
           + QString::number(businessDateStamp) + QStringLiteral(" Order By CKYYXS_ID");
}

QString StoredDetailRows(uint32_t businessDateStamp)
{
    // The join keeps only detail rows whose master row has the date; ordering by the detail key,
    // not the master key, lets the details of different documents interleave.
    return QStringLiteral("Select MX.CKYYXS_ID,MX.CS_ID,MX.CKHP_ID,MX.CKYYXSMX_FoodNo,MX.CKYYXSMX_FoodName,"
                          "MX.CKYYXSMX_XiaoShou,MX.CKYYXSMX_TaoCanPei,MX.CKYYXSMX_GongSiSong,MX.CKYYXSMX_JingLiSong,"
                          "MX.CKYYXSMX_HuiYuanKaSong,MX.CKYYXSMX_HuiYuanChongZhiSong,MX.CKYYXSMX_JiFenDuiHuan,"
                          "MX.CKYYXSMX_CunJiuDuiHuan,MX.CKYYXSMX_ChuKuHeJi,MX.CKYYXSMX_CunJiuShu,MX.CKYYXSMX_CreateTime"
                          " From CKY_YingYeXiaoShou YYXS,CKY_YingYeXiaoShouMingXi MX"
                          " Where YYXS.CKYYXS_ID=MX.CKYYXS_ID And YYXS.CKYYXS_Date=")
           + QString::number(businessDateStamp) + QStringLiteral(" Order By MX.CKYYXSMX_ID");
}

QString OutletSalesQuery(const QString &sqlDateText, const QString &outletNo)
{
    // Quoted once and used twice: against the folio's print set and against the stored liquor's
    // print set.
    const QString outlet = QuotedSqlText(outletNo);
    // Fixed pieces and two values, both of them quoted: the date text comes quoted with the
    // business date, the outlet number is quoted here.
    const QStringList pieces = {
        QStringLiteral(" SELECT ISNULL(XS.FD_No,CJ.FD_No) FD_No,ISNULL(XS.FD_Name,CJ.FD_Name) FD_Name,"
                       "ISNULL(XS.FD_WaveInterFaceCode,CJ.FD_WaveInterFaceCode) FD_WaveInterFaceCode, "
                       "ISNULL(XS.XS,0)XS,ISNULL(XS.TCP,0)TCP,ISNULL(XS.GSS,0)GSS,ISNULL(XS.JLS,0)JLS, "
                       "ISNULL(XS.HYKS,0)HYKS,ISNULL(XS.HYCZS,0)HYCZS,ISNULL(XS.JFDH,0)JFDH,ISNULL(XS.CJDH,0)CJDH, "
                       "ISNULL(XS.ShuLiang,0)ShuLiang, ISNULL(CJ.CunJiuKuCun,0)CunJiuKuCun"),
        QStringLiteral(" From ("),
        QStringLiteral(" Select FD.FD_No,FD.FD_Name,FD.FD_WaveInterFaceCode,"),
        QStringLiteral(" Sum(Case When (F.F_Flag='N') And (F_IfPackChild=0) Then F_Quantity else 0 end) XS,"),
        QStringLiteral(" Sum(Case When (F.F_Flag='N') And (F_IfPackChild=1) Then F_Quantity else 0 end) TCP,"),
        QStringLiteral(" Sum(Case When (F.F_Flag='F') And (F_AutoFreed=1) Then F_Quantity else 0 end) GSS,"),
        QStringLiteral(" Sum(Case When (F.F_Flag='F') And (F_AutoFreed=0) And (F_FreeType=0 OR F_FreeType=1)"
                       " Then F_Quantity else 0 end) JLS,"),
        QStringLiteral(" Sum(Case When (F.F_Flag='F') And (F_AutoFreed=0) And (F_FreeType=2) Then F_Quantity else 0 end) HYKS,"),
        QStringLiteral(" Sum(Case When (F.F_Flag='F') And (F_AutoFreed=0) And (F_FreeType=3) Then F_Quantity else 0 end) HYCZS,"),
        QStringLiteral(" Sum(Case When (F.F_Flag='E') Then F_Quantity else 0 end) JFDH,"),
        QStringLiteral(" Sum(Case When (F.F_Flag='S') Then F_Quantity else 0 end) CJDH,"),
        QStringLiteral(" Sum(F_Quantity) ShuLiang"),
        QStringLiteral(" From Food FD,His_Folio F,His_Master MT"),
        QStringLiteral(" Where (FD.FD_No=F.FD_No) And (F.MT_ID=MT.MT_ID)"),
        QStringLiteral(" And (MT.MT_Date="),
        sqlDateText,
        QStringLiteral(")"),
        QStringLiteral(" And (FD.FD_WaveInterFaceMode=0) And (FD.FD_WaveInterFaceCode>0)"),
        QStringLiteral(" And (F.F_OutPrintSetNo="),
        outlet,
        QStringLiteral(")"),
        QStringLiteral(" And (F.F_Flag<>'P')"),
        QStringLiteral(" Group By FD.FD_No,FD.FD_Name,FD.FD_WaveInterFaceCode"),
        QStringLiteral(" HAVING Sum(F_Quantity) <> 0"),
        QStringLiteral(" )XS"),
        QStringLiteral(" Full Join"),
        QStringLiteral(" ("),
        QStringLiteral(" SELECT FD.FD_No,FD.FD_Name,FD.FD_WaveInterFaceCode,SUM(SW_Quantity) CunJiuKuCun"),
        QStringLiteral(" FROM"),
        QStringLiteral(" StoredWine SW,Food FD"),
        QStringLiteral(" Where SW.FD_No=FD.FD_No"),
        QStringLiteral(" And SW_OpenedFlag=0 And SW_TurnedStore=0 And SW_CanceledFlag=0"),
        QStringLiteral(" And SW_StoreDate<="),
        sqlDateText,
        QStringLiteral(" And (SW_Resumed=0 OR (SW_Resumed=1 And SW_ResumeDate>"),
        sqlDateText,
        QStringLiteral("))"),
        QStringLiteral(" And SW_StorePrintSetNo="),
        outlet,
        QStringLiteral(" And FD.FD_WaveInterFaceMode=0 And FD.FD_WaveInterFaceCode>0"),
        QStringLiteral(" Group By FD.FD_No,FD.FD_Name,FD.FD_WaveInterFaceCode"),
        QStringLiteral(" )CJ"),
        QStringLiteral(" ON XS.FD_No=CJ.FD_No"),
    };
    // The pieces join with no separator, since each carries its own leading space. In the issue
    // half, folio rows flagged N count as sales or package components by F_IfPackChild. Rows
    // flagged F are company gifts when auto-freed, else sorted by F_FreeType 0 or 1, 2, 3. E rows
    // are points redemptions, S rows stored-liquor redemptions, and P rows are left out entirely.
    // HAVING drops items whose total is zero. The stock half sums liquor unopened, not
    // transferred, not cancelled, stored by the date and not resumed by it. ISNULL fills whichever
    // side is missing.
    return pieces.join(QString());
}

} // namespace RunStatements

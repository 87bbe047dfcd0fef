#pragma once
// Helpers of the fault trials: the headless command and the venue generator as child processes,
// an independent look at a venue file, and files made immutable for the length of a test.
#include "support/CliProcess.h"
#include "support/RunMessages.h"
#include "support/VenueDb.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace Reliability {

using RunMessages::kDocumentsExist;
using RunMessages::kDone;

// Makes a synthetic venue with the generator; its business day is 2024-01-15.
inline void MakeVenue(const QString &file, const QStringList &sizes)
{
    QProcess process;
    process.start(QStringLiteral(SALESDOCS_BIN_DIR "/salesdocs-venuegen"),
                  QStringList{QStringLiteral("--out"), file, QStringLiteral("--date"), QStringLiteral("2024-01-15")} + sizes);
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

inline QByteArray FileHash(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A look at a venue file that a run left behind.
class VenueLook : public TVenueLook {
public:
    using TVenueLook::TVenueLook;

    // The day's documents without the generated keys and the created time, which differ from
    // run to run: warehouse, site, item and every quantity, sorted.
    QStringList Documents() const
    {
        return Rows(QStringLiteral(
            "SELECT m.CK_ID, m.CS_ID, m.CKYYXS_Date, d.CS_ID, d.CKHP_ID, d.CKYYXSMX_FoodNo, d.CKYYXSMX_FoodName, "
            "d.CKYYXSMX_XiaoShou, d.CKYYXSMX_TaoCanPei, d.CKYYXSMX_GongSiSong, d.CKYYXSMX_JingLiSong, "
            "d.CKYYXSMX_HuiYuanKaSong, d.CKYYXSMX_HuiYuanChongZhiSong, d.CKYYXSMX_JiFenDuiHuan, "
            "d.CKYYXSMX_CunJiuDuiHuan, d.CKYYXSMX_ChuKuHeJi, d.CKYYXSMX_CunJiuShu "
            "FROM CKY_YingYeXiaoShou m LEFT JOIN CKY_YingYeXiaoShouMingXi d ON m.CKYYXS_ID = d.CKYYXS_ID "
            "ORDER BY 1, 6"));
    }
};

// Makes a file or directory immutable (chattr +i) until destruction. Root ignores permission
// bits, but not this attribute, so it is how these tests take write access away.
class Immutable {
public:
    explicit Immutable(QString path) : m_path(std::move(path)) { m_set = Chattr(QStringLiteral("+i")); }
    ~Immutable()
    {
        if (m_set)
            Chattr(QStringLiteral("-i"));
    }
    Immutable(const Immutable &) = delete;
    Immutable &operator=(const Immutable &) = delete;
    bool Set() const { return m_set; }

private:
    bool Chattr(const QString &flag) const
    {
        QProcess process;
        process.start(QStringLiteral("chattr"), {flag, m_path});
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    QString m_path;
    bool m_set = false;
};

#define SKIP_UNLESS_IMMUTABLE(guard)                                                                         \
    if (!(guard).Set())                                                                                      \
    GTEST_SKIP() << "chattr +i is not available here"

} // namespace Reliability

// Statements reach the dialect layer with values spliced in by concatenation, so any text may
// arrive. The tokenizer must give back every character, the rewrite must finish with a statement
// or the conversion error, and a date text must come out in the stored form or be refused.
#include "base/Exception.h"
#include "data/SqlTokenizer.h"
#include "data/sqlite/SqliteDialect.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char *what, const QString &input)
{
    std::fprintf(stderr, "%s: %s\n", what, input.toUtf8().constData());
    std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    QString joined;
    for (const SqlToken &token : TokenizeSql(sql)) {
        if (token.text.isEmpty())
            Fail("empty token", sql);
        joined += token.text;
    }
    if (joined != sql)
        Fail("tokens do not give the input back", sql);

    static const SqliteColumns columns = [] {
        SqliteColumns c;
        for (const char *name : {"MT_Date", "SW_StoreDate", "SW_ResumeDate"})
            c.Add(QString::fromLatin1(name), QStringLiteral("DATETIME"));
        for (const char *name : {"SP_Name", "FD_No", "MT_ID", "F_Flag", "F_OutPrintSetNo", "SW_StorePrintSetNo"})
            c.Add(QString::fromLatin1(name), QStringLiteral("VARCHAR(20)"));
        for (const char *name : {"F_Quantity", "CKYYXS_ID", "F_IfPackChild"})
            c.Add(QString::fromLatin1(name), QStringLiteral("INTEGER"));
        c.Add(QStringLiteral("Untyped"), QString());
        return c;
    }();
    try {
        (void)TranslateToSqlite(sql, columns);
    } catch (const EOleException &error) {
        if (error.ErrorCode() != ResultCode::Conversion)
            Fail("rewrite failed with another code", sql);
    }

    static const QRegularExpression storedForm(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$"));
    try {
        const QString stored = ParseSqlServerDateText(sql);
        if (!storedForm.match(stored).hasMatch())
            Fail("date text not in the stored form", sql);
    } catch (const EOleException &error) {
        if (error.ErrorCode() != ResultCode::Conversion)
            Fail("date text failed with another code", sql);
    }
    return 0;
}

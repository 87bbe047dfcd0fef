#include "data/sqlserver/OdbcText.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <vector>

std::optional<QString> ReadTextInPieces(const TextPieceReader &readPiece, long long pieceChars)
{
    pieceChars = std::max(pieceChars, 2LL);
    std::vector<char16_t> buffer(size_t(pieceChars), u'\0');
    const long long bufferBytes = pieceChars * qsizetype(sizeof(char16_t));
    // The driver keeps the last unit of every piece for the terminating NUL.
    const long long room = pieceChars - 1;
    QString text(0, QChar()); // empty, not null: an empty value is no NULL
    for (;;) {
        const TextPiece piece = readPiece(buffer.data(), bufferBytes);
        if (piece.result == SQL_NO_DATA)
            return text;
        if (piece.indicator == SQL_NULL_DATA)
            return std::nullopt;
        const bool truncated = piece.result == SQL_SUCCESS_WITH_INFO
                               && (piece.indicator == SQL_NO_TOTAL || piece.indicator / qsizetype(sizeof(char16_t)) > room);
        if (truncated) {
            text.append(reinterpret_cast<const QChar *>(buffer.data()), qsizetype(room));
            continue;
        }
        // The last piece: its length is known, or (a driver that gives no length even now) it
        // ends at the terminator.
        long long units = piece.indicator >= 0 ? piece.indicator / qsizetype(sizeof(char16_t))
                                               : std::find(buffer.begin(), buffer.end() - 1, u'\0') - buffer.begin();
        units = std::min(units, room);
        text.append(reinterpret_cast<const QChar *>(buffer.data()), qsizetype(units));
        return text;
    }
}

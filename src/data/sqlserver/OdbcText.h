#pragma once
// Reading a character value of any length through SQLGetData as wide characters, one buffer-full
// at a time, until the driver says the value is complete.
//
// Reading whole matters on the SQL Server path: FreeTDS cannot tell the length of a varchar value
// converted to another character set before it has converted all of it, and answers SQL_NO_TOTAL;
// a reader that takes that for an error or sizes its buffer from the column's declared size loses
// the value (Chinese text in a varchar column takes two bytes a character on the server and three
// in UTF-8).
#include <QString>
#include <functional>
#include <optional>

// What one SQLGetData call answered: its return code and the length or indicator it wrote.
struct TextPiece {
    short result;
    long long indicator;
};

// Fills buffer (bufferBytes long, room for a terminating NUL included) with the next piece.
// Errors are the reader's to raise; it returns only SQL_SUCCESS, SQL_SUCCESS_WITH_INFO or
// SQL_NO_DATA.
using TextPieceReader = std::function<TextPiece(char16_t *buffer, long long bufferBytes)>;

// The whole value, std::nullopt for NULL; an empty value gives an empty, non-null text.
// pieceChars: the buffer size in UTF-16 units, terminator included (at least 2).
std::optional<QString> ReadTextInPieces(const TextPieceReader &readPiece, long long pieceChars);

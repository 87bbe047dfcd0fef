/*
 * Splits a script into statements by walking its tokens, so a semicolon inside a text, quoted name
 * or block comment never breaks a statement.
 */
#include "data/SqlScript.h"

#include "data/SqlTokenizer.h"

QStringList SplitSqlScript(const QString &script)
{
    QStringList statements;
    QString current;
    for (const SqlToken &token : TokenizeSql(script)) {
        // The semicolon itself is left out of both statements; block comments stay in the text.
        if (token.Is(SqlTokenKind::Operator, u";")) {
            if (!current.trimmed().isEmpty())
                statements << current;
            current.clear();
        } else if (token.kind != SqlTokenKind::LineComment) {
            current += token.text;
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current;
    return statements;
}

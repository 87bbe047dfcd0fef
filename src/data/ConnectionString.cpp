/*
 * Reads and writes OLE DB connection strings. PairReader walks the text once with a single
 * position: it skips empty segments, reads a key up to "=", then a value that is either plain up
 * to ";" or quoted with doubled quotes inside. Parse passes every pair to SetValue, so a repeated
 * key overwrites the first occurrence in place. Compose writes the pairs back in order, quoting
 * only the values that need it, in a form Parse reads back.
 */
#include "data/ConnectionString.h"

#include "base/Exception.h"

namespace {

class PairReader {
public:
    explicit PairReader(const QString &text) : m_text(text) {}

    // Reads the next pair; false at the end of the text.
    bool Next(QString *key, QString *value)
    {
        // Empty segments such as ";; ;" are skipped, so a trailing or doubled ";" is not an error.
        SkipEmptySegments();
        if (m_pos >= m_text.size())
            return false;
        *key = ReadKey();
        *value = ReadValue();
        return true;
    }

private:
    // Gives a null QChar past the end, so look-ahead checks at the end of the text never read
    // beyond it.
    QChar At(qsizetype pos) const { return pos < m_text.size() ? m_text.at(pos) : QChar(); }

    void SkipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    void SkipEmptySegments()
    {
        for (;;) {
            SkipBlanks();
            if (At(m_pos) != u';')
                return;
            ++m_pos;
        }
    }

    QString ReadKey()
    {
        const qsizetype start = m_pos;
        // A ";" reached before any "=" means a segment without a key, so "abc;" is rejected.
        while (m_pos < m_text.size() && At(m_pos) != u'=' && At(m_pos) != u';')
            ++m_pos;
        const QString key = m_text.mid(start, m_pos - start).trimmed();
        if (At(m_pos) != u'=')
            throw EDatabaseError(QStringLiteral("连接字符串中的 \"%1\" 缺少 \"=\"").arg(key));
        // "=x" is rejected here with a 1-based position.
        if (key.isEmpty())
            throw EDatabaseError(QStringLiteral("连接字符串第 %1 个字符处有值而没有键名").arg(start + 1));
        ++m_pos;
        return key;
    }

    QString ReadValue()
    {
        SkipBlanks();
        const QChar quote = At(m_pos);
        if (quote != u'"' && quote != u'\'') {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && At(m_pos) != u';')
                ++m_pos;
            // A plain value is trimmed and may contain "=": "Password=a=b" gives "a=b".
            return m_text.mid(start, m_pos - start).trimmed();
        }

        const qsizetype opening = m_pos++;
        QString value;
        for (;;) {
            if (m_pos >= m_text.size())
                throw EDatabaseError(QStringLiteral("连接字符串第 %1 个字符处的引号没有结束").arg(opening + 1));
            const QChar c = m_text.at(m_pos++);
            if (c != quote) {
                value += c;
            } else if (At(m_pos) == quote) {
                value += c;
                ++m_pos;
            } else {
                break;
            }
        }
        SkipBlanks();
        // After the closing quote only blanks may come before ";" or the end.
        if (m_pos < m_text.size() && At(m_pos) != u';')
            throw EDatabaseError(QStringLiteral("连接字符串第 %1 个字符处，引号括起的值后面还有多余的文字").arg(m_pos + 1));
        return value;
    }

    // A reference: the text must outlive the reader, as it does in Parse.
    const QString &m_text;
    qsizetype m_pos = 0;
};

bool NeedsQuotes(const QString &value)
{
    // An empty value is written bare, as "Key=".
    if (value.isEmpty())
        return false;
    return value.contains(u';') || value.contains(u'"') || value.contains(u'\'') || value.contains(u'=') || value.front().isSpace()
           || value.back().isSpace();
}

QString Quoted(const QString &value)
{
    if (!NeedsQuotes(value))
        return value;
    // a"b is written as 'a"b'; a value holding both kinds, it's "x", becomes "it's ""x""".
    if (value.contains(u'"') && !value.contains(u'\''))
        return QLatin1Char('\'') + value + QLatin1Char('\'');
    QString doubled = value;
    doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

} // namespace

TConnectionString TConnectionString::Parse(const QString &text)
{
    TConnectionString result;
    PairReader reader(text);
    QString key;
    QString value;
    while (reader.Next(&key, &value))
        result.SetValue(key, value);
    return result;
}

QString TConnectionString::Compose() const
{
    QStringList parts;
    parts.reserve(m_pairs.size());
    for (const auto &pair : m_pairs)
        parts.append(pair.first + QLatin1Char('=') + Quoted(pair.second));
    return parts.join(QLatin1Char(';'));
}

qsizetype TConnectionString::IndexOf(const QString &key) const
{
    const QString wanted = key.trimmed();
    // Case-insensitive and linear; SetValue keeps at most one pair per key, so the first match is
    // the only one.
    for (qsizetype i = 0; i < m_pairs.size(); ++i)
        if (m_pairs[i].first.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TConnectionString::Value(const QString &key) const
{
    const qsizetype index = IndexOf(key);
    return index < 0 ? QString() : m_pairs[index].second;
}

bool TConnectionString::Contains(const QString &key) const
{
    return IndexOf(key) >= 0;
}

void TConnectionString::SetValue(const QString &key, const QString &value)
{
    const QString trimmedKey = key.trimmed();
    // Keys that Compose could not write back for Parse to read are refused.
    if (trimmedKey.isEmpty() || trimmedKey.contains(u'=') || trimmedKey.contains(u';'))
        throw EDatabaseError(QStringLiteral("\"%1\" 不能作为连接字符串的键名").arg(key));
    const qsizetype index = IndexOf(trimmedKey);
    if (index >= 0)
        m_pairs[index].second = value;
    else
        m_pairs.append({trimmedKey, value});
}

void TConnectionString::Remove(const QString &key)
{
    const qsizetype index = IndexOf(key);
    if (index >= 0)
        m_pairs.removeAt(index);
}

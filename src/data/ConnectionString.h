#pragma once
// A connection string of OLE DB form: key=value pairs separated by ";". Keys are compared without
// regard to case; blanks around keys and values do not count; a value holding ";" or a quote is
// written in single or double quotes, a doubled quote inside standing for one.
//
// When a key occurs more than once, the last value wins; the pair keeps the position and the
// spelling of the key's first occurrence, as SetValue does for a key that is already there.
#include <QList>
#include <QPair>
#include <QString>

class TConnectionString {
public:
    // Throws EDatabaseError for a text it cannot read: an unterminated quote, a pair without "=",
    // an empty key, text after a closing quote.
    static TConnectionString Parse(const QString &text);

    // key=value;key=value in order. A value holding ";", a quote, "=" or leading or trailing
    // blanks is quoted: in double quotes (inner ones doubled), or in single quotes when it holds
    // a double quote and no single one.
    QString Compose() const;

    QString Value(const QString &key) const; // empty when absent
    bool Contains(const QString &key) const;
    // Replaces the value in place, keeping the key's position and spelling, or appends the pair.
    // Throws EDatabaseError for a key that could not be written back (empty, holding "=" or ";").
    void SetValue(const QString &key, const QString &value);
    void Remove(const QString &key);
    QList<QPair<QString, QString>> Pairs() const { return m_pairs; }

private:
    qsizetype IndexOf(const QString &key) const;

    QList<QPair<QString, QString>> m_pairs;
};

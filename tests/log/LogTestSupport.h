#pragma once
// Helpers shared by the log writer tests: polling with a deadline and reading the day's file.
#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <optional>
#include <thread>

namespace LogTest {

enum class Events { Hold, Deliver };

// Polls `ready` until it holds or `timeout` passes. With Events::Deliver the calling thread's
// events are processed between polls, so that notifications to it can arrive.
template <typename Predicate>
bool WaitUntil(Predicate ready, std::chrono::milliseconds timeout, Events events = Events::Hold)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (events == Events::Deliver)
            QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The name the day's file must have, worked out independently of the writer's formatter.
inline QString DayFile(const QString &directory)
{
    return directory + QStringLiteral("/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(".txt");
}

inline QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

struct TLogLine {
    QString date;   // yyyy-MM-dd of the stamp
    QByteArray text;
};

// Splits a log file into its stamped lines. Any byte that is not part of a line of the form
// "yyyy-mm-dd hh:mm:ss<TAB>text<CR><LF>" makes the whole content invalid (nullopt).
inline std::optional<QList<TLogLine>> ParseLog(const QByteArray &content)
{
    static const QRegularExpression line(
        QStringLiteral("\\G(\\d{4}-(?:0[1-9]|1[0-2])-(?:0[1-9]|[12]\\d|3[01])) "
                       "(?:[01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d\t([^\r\n]*)\r\n"));
    const QString text = QString::fromUtf8(content);
    QList<TLogLine> lines;
    qsizetype at = 0;
    while (at < text.size()) {
        const QRegularExpressionMatch match = line.match(text, at);
        if (!match.hasMatch() || match.capturedStart() != at)
            return std::nullopt;
        lines.append({match.captured(1), match.captured(2).toUtf8()});
        at = match.capturedEnd();
    }
    return lines;
}

inline QList<QByteArray> Texts(const QList<TLogLine> &lines)
{
    QList<QByteArray> texts;
    for (const TLogLine &entry : lines)
        texts.append(entry.text);
    return texts;
}

} // namespace LogTest

/*
 * Reads and describes the window program's command line. One parser setup, Describe, serves both
 * ReadWindowOptions and WindowOptionsHelp, so the options that are accepted and the help text that
 * lists them cannot differ. Parser failures become an Exception with a message in the program's
 * language. --connection is the only option that takes a value.
 */
#include "app/WindowOptions.h"

#include "base/Exception.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

const QString kConnection = QStringLiteral("connection");
const QString kHelp = QStringLiteral("help");
const QString kHelpAll = QStringLiteral("help-all");

void Describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("生成历史营业销售单(云仓库)。\n"
                       "例: salesdocs --connection \"Provider=SQLite;Data Source=/srv/salesdocs/venue.db\""));
    // Help in the language of the rest; Qt's own --help-all is still taken, without a line of its own.
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("?"), kHelp}, QStringLiteral("显示本说明。")));
    // --help-all is accepted as a request for help but is hidden, so the listing shows a single
    // help line.
    QCommandLineOption helpAll(kHelpAll, QStringLiteral("显示本说明。"));
    helpAll.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(helpAll);
    parser.addOption(QCommandLineOption(
        kConnection,
        QStringLiteral("点“连接数据库”时对话框首先提供的连接字符串，代替内置的连接字符串。"
                       "命令行对本机其他用户可见，不要在这里写密码。"),
        QStringLiteral("连接字符串")));
}

// The parser's failures in the program's words: an unknown option, a value missing at the end.
[[noreturn]] void RefuseArguments(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString &name = unknown.constFirst();
        // The parser strips the dashes from the name, so its length decides them: "x" is shown as
        // "-x" and "foo" as "--foo".
        throw Exception(QStringLiteral("未知参数: %1%2").arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
    }
    // --connection is the only option that takes a value, so a last argument equal to it must be
    // missing its value. arguments[0] is the program's name, hence size > 1.
    if (arguments.size() > 1 && arguments.constLast() == QStringLiteral("--") + kConnection)
        throw Exception(QStringLiteral("%1 缺少取值").arg(arguments.constLast()));
    // Any other parser failure is reported with Qt's own error text.
    throw Exception(QStringLiteral("参数有误: %1").arg(parser.errorText()));
}

}

TWindowOptions ReadWindowOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    Describe(parser);
    if (!parser.parse(arguments))
        RefuseArguments(parser, arguments);
    if (!parser.positionalArguments().isEmpty())
        throw Exception(QStringLiteral("多余的参数: %1").arg(parser.positionalArguments().join(QLatin1Char(' '))));
    TWindowOptions options;
    // Either help name sets showHelp; the caller prints the text and exits.
    options.showHelp = parser.isSet(kHelp) || parser.isSet(kHelpAll);
    if (parser.isSet(kConnection))
        options.connectionOffer = parser.value(kConnection);
    return options;
}

QString WindowOptionsHelp()
{
    QCommandLineParser parser;
    Describe(parser);
    // Qt's two headings, in the language of the rest.
    QString text = parser.helpText();
    // The pattern is anchored at the start of Qt's usage line, and \1 keeps the program's name.
    text.replace(QRegularExpression(QStringLiteral("^Usage: (.*) \\[options\\]\n")), QStringLiteral("用法: \\1 [选项]\n\n"));
    text.replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\n选项:\n"));
    return text;
}

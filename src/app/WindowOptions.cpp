#include "app/WindowOptions.h"

#include "base/Exception.h"

#include <QCommandLineParser>

namespace {

const QString kConnection = QStringLiteral("connection");

void Describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("生成历史营业销售单(云仓库)。\n"
                       "例: salesdocs --connection \"Provider=SQLite;Data Source=/srv/salesdocs/venue.db\""));
    parser.addHelpOption();
    parser.addOption(QCommandLineOption(
        kConnection,
        QStringLiteral("点“连接数据库”时对话框首先提供的连接字符串，代替内置的连接字符串。"
                       "命令行对本机其他用户可见，不要在这里写密码。"),
        QStringLiteral("连接字符串")));
}

}

TWindowOptions ReadWindowOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    Describe(parser);
    if (!parser.parse(arguments))
        throw Exception(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        throw Exception(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    TWindowOptions options;
    options.showHelp = parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"));
    if (parser.isSet(kConnection))
        options.connectionOffer = parser.value(kConnection);
    return options;
}

QString WindowOptionsHelp()
{
    QCommandLineParser parser;
    Describe(parser);
    return parser.helpText();
}

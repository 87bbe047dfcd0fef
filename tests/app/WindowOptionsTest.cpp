/*
 * Checks how the window program reads its command line: accepted argument lists yield the
 * connection offered to the window and whether help was asked for. Each refused list must raise an
 * Exception whose message names the offending argument.
 */
#include "app/WindowOptions.h"
#include "base/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowOptionsTest, ConnectionReplacesTheOfferAndFaultsAreNamed)
{
    const QString demo = QStringLiteral("Provider=SQLite;Data Source=/tmp/demo venue.db");
    const struct {
        QStringList arguments;
        std::optional<QString> offer;
        bool help;
    } accepted[] = {
        {{}, std::nullopt, false},
        {{QStringLiteral("--connection"), demo}, demo, false},
        {{QStringLiteral("--connection=") + demo}, demo, false},
        {{QStringLiteral("--help")}, std::nullopt, true},
    };
    for (const auto &c : accepted) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // The program name goes first, as in a process's argument list.
        const TWindowOptions options = ReadWindowOptions(QStringList{QStringLiteral("salesdocs")} + c.arguments);
        EXPECT_EQ(options.connectionOffer, c.offer);
        EXPECT_EQ(options.showHelp, c.help);
    }

    const QStringList refused[] = {
        {QStringLiteral("--connection")},
        {QStringLiteral("--bogus")},
        {QStringLiteral("venue.db")},
    };
    for (const QStringList &arguments : refused) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        try {
            ReadWindowOptions(QStringList{QStringLiteral("salesdocs")} + arguments);
            ADD_FAILURE() << "accepted";
        } catch (const Exception &error) {
            // The last dash-separated part names the argument: '--bogus' gives 'bogus', and
            // 'venue.db', having no dash, stays whole.
            EXPECT_TRUE(error.Message().contains(arguments.first().section(QLatin1Char('-'), -1)))
                << error.Message().toStdString();
        }
    }
    EXPECT_TRUE(WindowOptionsHelp().contains(QStringLiteral("--connection")));
}

}

/*
 * Checks how exceptions become shown text. The cases cover the full stop ExceptionDisplayText
 * adds, ShowException's error box captioned with the application name and its silence for EAbort,
 * the title derived from an executable path, and the start-up failure text with its box. Each box
 * is captured by a TRecordingPresenter that is in scope while it is shown.
 */
#include "app/ApplicationTitle.h"
#include "app/ExceptionDisplay.h"
#include "base/Exception.h"
#include "support/RecordingPresenter.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ExceptionDisplayTest, AppendsAFullStopAfterCharactersAboveIt)
{
    // A full stop follows a letter, digit or ideograph, but not '.', '!', ')' or a trailing space,
    // and an empty message stays empty.
    const struct {
        const char *message;
        const char *shown;
    } cases[] = {
        {"abc", "abc."},          {"abc.", "abc."},         {"abc!", "abc!"},
        {"abc)", "abc)"},         {"abc ", "abc "},         {"42", "42."},
        {"连接失败", "连接失败."}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExceptionDisplayText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown)) << c.message;
}

TEST(ExceptionDisplayTest, ShowsAnErrorBoxCaptionedWithTheTitleAndNothingForEAbort)
{
    TRecordingPresenter boxes;
    // The name is saved and restored so the caption set here does not leak into later tests.
    const QString savedName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Salesdocs"));

    // An EAbort produces no box at all.
    ShowException(EAbort());
    EXPECT_TRUE(boxes.Messages().empty());

    ShowException(EOleException(QStringLiteral("无法连接"), 0x80004005u));
    ShowException(std::runtime_error("bad thing"));
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("无法连接."));
    EXPECT_EQ(boxes.Messages()[0].caption, QStringLiteral("Salesdocs"));
    // The whole style is compared here, so the error box carries the error icon and no other
    // flags.
    EXPECT_EQ(boxes.Messages()[0].style, MessageStyle::IconError);
    EXPECT_TRUE(boxes.Messages()[1].text.contains(QStringLiteral("bad thing.")));

    QCoreApplication::setApplicationName(savedName);
}

// The directory is dropped and the name cut at its first dot, then everything after the first
// letter is lower-cased. For example "ABC.Tool.exe" becomes "ABC" and then "Abc", while a dot in
// "/a.b" is ignored.
TEST(ApplicationTitleTest, IsTheFileNameCutAtTheFirstDotWithTheRestLowerCase)
{
    EXPECT_EQ(ApplicationTitleFromPath(QStringLiteral("/opt/x/ABC.Tool.exe")), QStringLiteral("Abc"));
    EXPECT_EQ(ApplicationTitleFromPath(QStringLiteral("ABC.Tool")), QStringLiteral("Abc"));
    EXPECT_EQ(ApplicationTitleFromPath(QStringLiteral("/usr/bin/salesdocs")), QStringLiteral("salesdocs"));
    EXPECT_EQ(ApplicationTitleFromPath(QStringLiteral("/a.b/SalesDocs")), QStringLiteral("Salesdocs"));
}

TEST(StartupFailureTest, NamesTheClassTheModuleAndTheMessage)
{
    const EOleException error(QStringLiteral("Error creating object.  Please verify"), 0x80004005u);
    const QString text = StartupFailureText(error, QStringLiteral("salesdocs"));
    // The text names the exception class and the module before "at "; it ends with the message, a
    // full stop and CRLF.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Exception EOleException in module salesdocs at "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(".\r\nError creating object.  Please verify.\r\n"))) << text.toStdString();

    TRecordingPresenter boxes;
    ShowStartupFailure(error, QStringLiteral("salesdocs"));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].caption, QStringLiteral("Application Error"));
}

}

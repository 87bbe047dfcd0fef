// Windows announces a change of the regional settings with WM_SETTINGCHANGE: the window's picker
// and the formatter take up the user's new short date pattern from then on.
#include "app/DateTimePicker.h"
#include "app/Mainfrm.h"
#include "datetime/FormatSettings.h"
#include "datetime/Formatter.h"

#include "support/UserLocaleItem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Delivered as Windows delivers it: sent to the window's own window procedure where the window
// system has windows, else through the thread's message queue, which the event loop reads.
void AnnounceSettingChange(QWidget &window)
{
    static const wchar_t area[] = L"intl";
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        SendMessageW(reinterpret_cast<HWND>(window.winId()), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area));
    else
        PostThreadMessageW(GetCurrentThreadId(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area));
}

void ProcessEventsUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST(SettingChange, PickerAndFormatterFollowTheUsersNewShortDatePattern)
{
    const auto saved = FormatSettings();
    TfrmMain window;
    window.ShowCentred();
    QApplication::processEvents();
    const double day = EncodeDateTime(2018, 12, 3, 12, 58, 30, 475);
    {
        const TUserLocaleItem pattern(LOCALE_SSHORTDATE, QStringLiteral("dd.MM.yyyy"));
        const TUserLocaleItem separator(LOCALE_SDATE, QStringLiteral("."));
        ASSERT_TRUE(pattern.Set() && separator.Set());
        ASSERT_EQ(TUserLocaleItem::RegistryValue(L"sShortDate"), QStringLiteral("dd.MM.yyyy"));
        EXPECT_NE(window.dtDate()->displayFormat(), QStringLiteral("dd'.'MM'.'yyyy")) << "not read before the message";

        AnnounceSettingChange(window);
        ProcessEventsUntil([&] { return FormatSettings()->shortDateFormat == "dd.MM.yyyy"; });

        EXPECT_EQ(FormatSettings()->shortDateFormat, "dd.MM.yyyy");
        EXPECT_EQ(FormatDateTime(FormatSettings()->shortDateFormat, day), "03.12.2018");
        EXPECT_EQ(window.dtDate()->displayFormat(), QStringLiteral("dd'.'MM'.'yyyy"));
    }
    // The user's old pattern back, announced the same way.
    const QByteArray restored = ReadRegionalSettings().shortDateFormat;
    AnnounceSettingChange(window);
    ProcessEventsUntil([&] { return FormatSettings()->shortDateFormat == restored; });
    EXPECT_EQ(FormatSettings()->shortDateFormat, restored);
    SetFormatSettings(*saved);
}

} // namespace

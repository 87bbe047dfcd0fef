// Windows announces a change of the regional settings with WM_SETTINGCHANGE: the window's picker
// and the formatter take up the user's new short date pattern from then on.
#include "app/DateTimePicker.h"
#include "app/Mainfrm.h"
#include "datetime/FormatSettings.h"
#include "datetime/Formatter.h"

#include "support/UserLocaleItem.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Delivered as Windows delivers it: sent to the window's own window procedure where the window
// system has windows. The offscreen platform of the test run has none, and the message cannot be
// posted (it may carry a pointer), so it is handed to the native event filters as Qt's window
// procedure hands it on.
void AnnounceSettingChange(QWidget &window)
{
    static const wchar_t area[] = L"intl";
    const HWND handle = reinterpret_cast<HWND>(window.winId());
    if (QGuiApplication::platformName() == QLatin1String("windows")) {
        SendMessageW(handle, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area));
        return;
    }
    MSG message{};
    message.hwnd = handle;
    message.message = WM_SETTINGCHANGE;
    message.lParam = reinterpret_cast<LPARAM>(area);
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &message, &result);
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

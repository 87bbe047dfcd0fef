#pragma once
// Windows announces a change of its settings (the regional ones among them) to every top-level
// window with WM_SETTINGCHANGE, and a new taskbar with its registered message. Either one has
// the regional settings read again and the windows told, as a locale change event, so that the
// date picker shows the new pattern. Windows only; the application installs it at start-up.
#include <QAbstractNativeEventFilter>

class TSettingChangeFilter : public QAbstractNativeEventFilter {
public:
    TSettingChangeFilter();
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void ScheduleReload();

    unsigned m_taskbarCreated;
    bool m_reloadPending = false;
};

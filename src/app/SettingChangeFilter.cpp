#include "app/SettingChangeFilter.h"

#include "datetime/FormatSettings.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <windows.h>

TSettingChangeFilter::TSettingChangeFilter()
    : m_taskbarCreated(RegisterWindowMessageW(L"TaskbarCreated"))
{
}

bool TSettingChangeFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "windows_generic_MSG" || !message)
        return false;
    const UINT id = static_cast<const MSG *>(message)->message;
    if (id == WM_SETTINGCHANGE || (m_taskbarCreated != 0 && id == m_taskbarCreated))
        ScheduleReload();
    return false; // Qt and the windows see the message as well
}

// A broadcast reaches each of the program's top-level windows: one reading serves them all. It
// runs from the event loop, not inside the window procedure that received the message.
void TSettingChangeFilter::ScheduleReload()
{
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QMetaObject::invokeMethod(
        qApp,
        [this] {
            m_reloadPending = false;
            ReloadRegionalSettings();
            for (QWidget *window : QApplication::topLevelWidgets()) {
                QEvent changed(QEvent::LocaleChange);
                QCoreApplication::sendEvent(window, &changed);
            }
        },
        Qt::QueuedConnection);
}

#pragma once
// Windows only: sets one item of the user's regional settings (HKCU\Control Panel\International,
// through SetLocaleInfoW as the Control Panel does) for a test, and puts the old value back.
#include <QString>

#include <windows.h>

class TUserLocaleItem {
public:
    TUserLocaleItem(LCTYPE item, const QString &value) : m_item(item)
    {
        wchar_t old[256] = {};
        m_hadValue = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, old, 256) > 0;
        m_old = QString::fromWCharArray(old);
        m_set = SetLocaleInfoW(LOCALE_USER_DEFAULT, item, reinterpret_cast<LPCWSTR>(value.utf16())) != FALSE;
    }
    ~TUserLocaleItem()
    {
        if (m_set && m_hadValue)
            SetLocaleInfoW(LOCALE_USER_DEFAULT, m_item, reinterpret_cast<LPCWSTR>(m_old.utf16()));
    }
    TUserLocaleItem(const TUserLocaleItem &) = delete;
    TUserLocaleItem &operator=(const TUserLocaleItem &) = delete;

    bool Set() const { return m_set; }

    // The value as the registry holds it now.
    static QString RegistryValue(const wchar_t *name)
    {
        wchar_t value[256] = {};
        DWORD size = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\International", name, RRF_RT_REG_SZ, nullptr, value, &size)
            != ERROR_SUCCESS)
            return {};
        return QString::fromWCharArray(value);
    }

private:
    LCTYPE m_item;
    QString m_old;
    bool m_hadValue = false;
    bool m_set = false;
};

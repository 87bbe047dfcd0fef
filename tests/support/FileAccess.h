#pragma once
// Who may read a file, set as its owner would: by the file's mode on Linux, by its access control
// list on Windows (what icacls does).
#include <QFile>
#include <QString>

#ifdef _WIN32
#include <QDir>

#include <windows.h>
#include <aclapi.h>

#include <vector>

namespace file_access_detail {

// The list holds the running user with every right and, when asked, everyone with reading; no
// entry is inherited from the folder.
inline bool SetReaders(const QString &path, bool everyone)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    std::vector<BYTE> user(256);
    DWORD size = DWORD(user.size());
    const bool known = GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    if (!known)
        return false;
    BYTE world[SECURITY_MAX_SID_SIZE];
    DWORD worldSize = sizeof world;
    CreateWellKnownSid(WinWorldSid, nullptr, world, &worldSize);

    EXPLICIT_ACCESSW entries[2] = {};
    entries[0].grfAccessPermissions = GENERIC_ALL;
    entries[0].grfAccessMode = SET_ACCESS;
    entries[0].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entries[0].Trustee.ptstrName = static_cast<LPWSTR>(reinterpret_cast<TOKEN_USER *>(user.data())->User.Sid);
    entries[1] = entries[0];
    entries[1].grfAccessPermissions = GENERIC_READ;
    entries[1].Trustee.ptstrName = reinterpret_cast<LPWSTR>(world);
    PACL acl = nullptr;
    if (SetEntriesInAclW(everyone ? 2 : 1, entries, nullptr, &acl) != ERROR_SUCCESS)
        return false;
    std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const DWORD result = SetNamedSecurityInfoW(native.data(), SE_FILE_OBJECT,
                                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                               nullptr, nullptr, acl, nullptr);
    LocalFree(acl);
    return result == ERROR_SUCCESS;
}

} // namespace file_access_detail

inline bool KeepToOwner(const QString &path)
{
    return file_access_detail::SetReaders(path, false);
}
inline bool ShowToEveryone(const QString &path)
{
    return file_access_detail::SetReaders(path, true);
}
#else
inline bool KeepToOwner(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
inline bool ShowToEveryone(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                           | QFileDevice::ReadOther);
}
#endif

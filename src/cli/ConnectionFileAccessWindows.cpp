#include "cli/ConnectionFileAccess.h"

#include <QDir>

#include <windows.h>
#include <aclapi.h>

namespace {

// The groups that stand for "every other user" of the machine.
bool IsEveryoneElse(PSID sid)
{
    for (const WELL_KNOWN_SID_TYPE type : {WinWorldSid, WinBuiltinUsersSid, WinAuthenticatedUserSid, WinInteractiveSid}) {
        BYTE buffer[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof buffer;
        if (CreateWellKnownSid(type, nullptr, buffer, &size) && EqualSid(sid, buffer))
            return true;
    }
    return false;
}

} // namespace

bool OthersMayRead(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(reinterpret_cast<LPCWSTR>(native.utf16()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &dacl, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return false; // nothing known: no warning that may be wrong
    bool exposed = dacl == nullptr; // no list at all lets everyone in
    const DWORD reading = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;
    for (DWORD i = 0; !exposed && dacl && i < dacl->AceCount; ++i) {
        void *ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            continue;
        const auto *header = static_cast<const ACE_HEADER *>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(ace);
        exposed = (allowed->Mask & reading) != 0 && IsEveryoneElse(reinterpret_cast<PSID>(&allowed->SidStart));
    }
    LocalFree(descriptor);
    return exposed;
}

QString ExposedConnectionFileWarning(const QString &path)
{
    // By SID, so that the command reads the same on a Windows of any language.
    return QStringLiteral("警告: 连接文件 %1 其他用户也可读取，其中的密码可能泄露；请执行 "
                          "icacls \"%1\" /inheritance:r /grant:r *S-1-5-18:F *S-1-5-32-544:F")
        .arg(QDir::toNativeSeparators(path));
}

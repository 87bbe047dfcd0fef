#include "log/LogFile.h"

#include <windows.h>

namespace {

HANDLE AsHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

bool TLogFile::IsRegularFile(const QString &fileName)
{
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(fileName.utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

TLogFile::TLogFile(const QString &fileName, bool exists)
{
    // Write access as well as append, so that a part-written line can be cut off again; every
    // write still goes to the end (the offset of all ones below). The handle is not inherited.
    const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(fileName.utf16()), FILE_APPEND_DATA | FILE_WRITE_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    exists ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    m_handle = reinterpret_cast<std::intptr_t>(file);
}

TLogFile::~TLogFile()
{
    if (IsOpen())
        CloseHandle(AsHandle(m_handle));
}

bool TLogFile::IsOpen() const
{
    return AsHandle(m_handle) != INVALID_HANDLE_VALUE && m_handle != 0;
}

bool TLogFile::AppendWhole(const QByteArray &text)
{
    LARGE_INTEGER before{};
    if (!IsOpen() || !GetFileSizeEx(AsHandle(m_handle), &before))
        return false;
    OVERLAPPED atEnd{};
    atEnd.Offset = 0xFFFFFFFF;
    atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(text.size());
    const BOOL ok = WriteFile(AsHandle(m_handle), text.constData(), size, &written, &atEnd);
    if (ok && written == size)
        return true;
    if (written > 0) {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile = before;
        SetFileInformationByHandle(AsHandle(m_handle), FileEndOfFileInfo, &end, sizeof end);
    }
    return false;
}

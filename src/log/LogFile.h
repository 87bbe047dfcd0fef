#pragma once
// The daily log's file, open for appending whole lines, closed when the object goes. One
// implementation per platform (LogFile.cpp, LogFileWindows.cpp).
#include <QByteArray>
#include <QString>

#include <cstdint>

class TLogFile {
public:
    // True when `fileName` names a regular file.
    static bool IsRegularFile(const QString &fileName);

    // Opens an existing file as it is (`exists`), else makes a new one; a file that someone
    // else made in between is appended to, never emptied. IsOpen() tells whether it worked.
    TLogFile(const QString &fileName, bool exists);
    ~TLogFile();
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    bool IsOpen() const;
    // Appends `text` at the end of the file, also when another process appends. A write that
    // takes only part of it (a full disk) takes the part back off again, so that the file stays
    // made of whole lines; false then and on any other failure.
    bool AppendWhole(const QByteArray &text);

private:
    std::intptr_t m_handle;
};

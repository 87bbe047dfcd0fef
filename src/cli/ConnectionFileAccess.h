#pragma once
// Whether users other than the owner and the administrators may read a connection file, which
// holds a password, and how its owner takes that away: by the file's mode on Linux, by its access
// control list on Windows. One implementation per platform.
#include <QString>

bool OthersMayRead(const QString &path);
// The warning, with the command that protects the file.
QString ExposedConnectionFileWarning(const QString &path);

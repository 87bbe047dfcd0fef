#pragma once
// The seam where the SQL Server target takes the platform's own driver: on Windows the newest of
// Microsoft's drivers installed (WindowsDrivers.h, from the list that SQLDrivers gives), with its
// connection string for SQLDriverConnectW; nothing on Linux, and nothing on a Windows without any
// of them (under Wine), where the FreeTDS string applies. One implementation per platform.
#include "data/ConnectionString.h"
#include "data/sqlserver/WindowsDrivers.h"

#include <optional>

// Throws as ChooseWindowsDriver does, and EOleException(ResultCode::Fail) when the driver manager
// cannot be asked.
std::optional<WindowsDriverConnection> NativeSqlServerDriver(const TConnectionString &cs);

#include "data/sqlserver/NativeDrivers.h"

// Linux reaches SQL Server through FreeTDS alone.
std::optional<WindowsDriverConnection> NativeSqlServerDriver(const TConnectionString &)
{
    return std::nullopt;
}

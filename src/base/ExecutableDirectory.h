#pragma once
#include <QString>

// The directory of the running program's executable file, without a trailing separator; usable
// before the application object exists. Throws Exception when it cannot be found.
QString ExecutableDirectory();

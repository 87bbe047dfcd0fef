# The source files of every program, in one place, shared by the main build and by fuzz/.
# One file per line, alphabetical within each folder; a new source file is added here by hand.
# Paths are relative to the project root; the lists end up absolute so that any subdirectory
# can use them.

# The core: date-time, data access, generation, the log writer. No widgets.
set(SALESDOCS_CORE_SOURCES
  # src/base/
  src/base/FloatingPointMode.cpp
  src/base/Terminated.cpp
  # src/datetime/
  src/datetime/DateTime.cpp
  src/datetime/FormatSettings.cpp
  src/datetime/Formatter.cpp
  src/datetime/LocalePatterns.cpp
  # src/data/
  src/data/ADOConnection.cpp
  src/data/ADOQuery.cpp
  src/data/Backends.cpp
  src/data/BaseTable.cpp
  src/data/ConnectionString.cpp
  src/data/Field.cpp
  src/data/MsgBox.cpp
  src/data/Provider.cpp
  src/data/ProviderBase.cpp
  src/data/ProviderTarget.cpp
  src/data/SafeOpen.cpp
  src/data/SqlIdentifiers.cpp
  src/data/SqlScript.cpp
  src/data/SqlTokenizer.cpp
  src/data/Transaction.cpp
  src/data/ValueConversion.cpp
  src/data/uSafeObj.cpp
  # src/data/sqlite/
  src/data/sqlite/DecimalSum.cpp
  src/data/sqlite/SqlServerDateText.cpp
  src/data/sqlite/SqliteBlankBound.cpp
  src/data/sqlite/SqliteColumns.cpp
  src/data/sqlite/SqliteConnection.cpp
  src/data/sqlite/SqliteDialect.cpp
  src/data/sqlite/SqliteErrors.cpp
  src/data/sqlite/SqliteFunctions.cpp
  src/data/sqlite/SqliteProvider.cpp
  src/data/sqlite/SqliteRewriteClauses.cpp
  src/data/sqlite/SqliteRewriteComparisons.cpp
  src/data/sqlite/SqliteRewriteDates.cpp
  src/data/sqlite/SqliteRewriteFullJoin.cpp
  src/data/sqlite/SqliteRewriteGroupBy.cpp
  src/data/sqlite/SqliteRewriteOperands.cpp
  src/data/sqlite/SqliteRewriteStatement.cpp
  src/data/sqlite/SqliteRewriteSyntax.cpp
  src/data/sqlite/SqliteSchema.cpp
  src/data/sqlite/SqliteStatement.cpp
  src/data/sqlite/SqliteStrictSum.cpp
  src/data/sqlite/SqliteVersion.cpp
  # src/data/sqlserver/
  src/data/sqlserver/OdbcBoundParameters.cpp
  src/data/sqlserver/OdbcConnection.cpp
  src/data/sqlserver/OdbcDiagnostics.cpp
  src/data/sqlserver/OdbcDriverList.cpp
  src/data/sqlserver/OdbcDrivers.cpp
  src/data/sqlserver/OdbcHandle.cpp
  src/data/sqlserver/OdbcInsertText.cpp
  src/data/sqlserver/OdbcInserts.cpp
  src/data/sqlserver/OdbcParameter.cpp
  src/data/sqlserver/OdbcProvider.cpp
  src/data/sqlserver/OdbcStatement.cpp
  src/data/sqlserver/OdbcText.cpp
  src/data/sqlserver/OdbcWatchdog.cpp
  src/data/sqlserver/SqlServerTarget.cpp
  src/data/sqlserver/WindowsDrivers.cpp
  # src/generate/
  src/generate/BusinessDate.cpp
  src/generate/DocumentComparison.cpp
  src/generate/DocumentRows.cpp
  src/generate/GenerationRun.cpp
  src/generate/ProcessStart.cpp
  src/generate/RunStatements.cpp
  src/generate/StoredDocuments.cpp
  src/generate/Verification.cpp
  # src/log/
  src/log/uSafeObjLog.cpp
)

# Where the core meets its platform: the executable's folder, SQL Server's native drivers, the
# local clock, the regional settings and the daily log's file; one file per platform, the build
# takes its own.
set(SALESDOCS_CORE_POSIX_SOURCES
  src/base/ExecutableDirectory.cpp
  src/data/sqlserver/NativeDrivers.cpp
  src/datetime/Clock.cpp
  src/datetime/RegionalSettings.cpp
  src/log/LogFile.cpp
)
set(SALESDOCS_CORE_WINDOWS_SOURCES
  src/base/ExecutableDirectoryWindows.cpp
  src/data/sqlserver/NativeDriversWindows.cpp
  src/datetime/ClockWindows.cpp
  src/datetime/RegionalSettingsWindows.cpp
  src/log/LogFileWindows.cpp
)

# The window layer: main window, application object, dialogs, date picker, message presenter.
# The entry point (src/app/main.cpp) belongs to the program, not to this library.
set(SALESDOCS_UI_SOURCES
  # src/app/
  src/app/Application.cpp
  src/app/ApplicationTitle.cpp
  src/app/ConnectionDialog.cpp
  src/app/ConnectionDialog.ui
  src/app/DateTimePicker.cpp
  src/app/ExceptionDisplay.cpp
  src/app/GraphicalSession.cpp
  src/app/Mainfrm.cpp
  src/app/Mainfrm.ui
  src/app/MessageBoxPresenter.cpp
  src/app/Skin.cpp
  src/app/StartupChecks.cpp
  src/app/WindowOptions.cpp
  src/app/WindowRunHost.cpp
)

set(SALESDOCS_APP_SOURCES
  src/app/main.cpp
)

# SQLite for the windows build, from the amalgamation in the toolchain's cache (cmake/Windows.cmake).
set(SALESDOCS_SQLITE_LIBRARY_SOURCES
  src/data/sqlite/SqliteLibrary.c
)

# The window layer's Windows part: the settings-change message.
set(SALESDOCS_UI_WINDOWS_SOURCES
  src/app/SettingChangeFilter.cpp
)

# The headless command: its parts as a library (linked by its tests), and its entry point.
set(SALESDOCS_CLI_SOURCES
  src/cli/CommandLine.cpp
  src/cli/ConsoleRunHost.cpp
  src/cli/DayRun.cpp
  src/cli/Listings.cpp
  src/cli/TextTable.cpp
)
# Who may read a connection file: by its mode, or by its access control list on Windows.
# and the console output, which only Windows sets apart.
if(WIN32)
  list(APPEND SALESDOCS_CLI_SOURCES src/cli/ConnectionFileAccessWindows.cpp src/cli/ConsoleOutputWindows.cpp)
else()
  list(APPEND SALESDOCS_CLI_SOURCES src/cli/ConnectionFileAccess.cpp src/cli/ConsoleOutput.cpp)
endif()
set(SALESDOCS_CLI_MAIN_SOURCES
  src/cli/main.cpp
)

# Developer tools: the venue generator (demo, benchmark, trials) and the benchmark's floor printer.
set(SALESDOCS_VENUEGEN_SOURCES
  src/tools/venuegen.cpp
)
set(SALESDOCS_FLOORSQL_SOURCES
  src/tools/TranslateMode.cpp
  src/tools/floorsql.cpp
)
# The floors' extension for the sqlite3 shell: the program's SQL functions and what they need.
set(SALESDOCS_SQLFUNCTIONS_SOURCES
  src/data/sqlite/DecimalSum.cpp
  src/data/sqlite/SqliteBlankBound.cpp
  src/data/sqlite/SqliteFunctions.cpp
  src/data/sqlite/SqliteStrictSum.cpp
  src/tools/sqlfunctions.cpp
)

if(WIN32)
  list(APPEND SALESDOCS_CORE_SOURCES ${SALESDOCS_CORE_WINDOWS_SOURCES})
  list(APPEND SALESDOCS_UI_SOURCES ${SALESDOCS_UI_WINDOWS_SOURCES})
else()
  list(APPEND SALESDOCS_CORE_SOURCES ${SALESDOCS_CORE_POSIX_SOURCES})
endif()

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH _salesdocs_root)
foreach(_list IN ITEMS CORE UI APP CLI CLI_MAIN VENUEGEN FLOORSQL SQLFUNCTIONS SQLITE_LIBRARY)
  list(TRANSFORM SALESDOCS_${_list}_SOURCES PREPEND "${_salesdocs_root}/")
endforeach()

# Toolchain file of the windows preset: 64-bit Windows programs cross-built with Debian's MinGW-w64
# (posix threads, for std::thread and std::mutex), against the Qt and the SQLite amalgamation that
# scripts/windows-toolchain makes in its cache folder. Qt's tools (moc, uic, rcc) are the host's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The same rule as scripts/windows-toolchain.
if(DEFINED ENV{SALESDOCS_WINDOWS_CACHE} AND NOT "$ENV{SALESDOCS_WINDOWS_CACHE}" STREQUAL "")
  set(_salesdocs_cache "$ENV{SALESDOCS_WINDOWS_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_salesdocs_cache "$ENV{XDG_CACHE_HOME}/salesdocs")
else()
  set(_salesdocs_cache "$ENV{HOME}/.cache/salesdocs")
endif()
set(SALESDOCS_WINDOWS_QT "${_salesdocs_cache}/qt6-mingw64")
set(SALESDOCS_SQLITE_AMALGAMATION "${_salesdocs_cache}/sqlite")
if(NOT EXISTS "${SALESDOCS_WINDOWS_QT}/lib/cmake/Qt6/Qt6Config.cmake")
  message(FATAL_ERROR "No Qt for MinGW-w64 in ${SALESDOCS_WINDOWS_QT}: run scripts/setup windows")
endif()

# Packages are searched only under the root paths: the cross-compiler's and the Qt's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${SALESDOCS_WINDOWS_QT}")
set(CMAKE_PREFIX_PATH "${SALESDOCS_WINDOWS_QT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

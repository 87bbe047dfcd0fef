# The windows build (the windows preset, cmake/mingw-w64.cmake): what stands in for the Debian
# packages that the Linux build finds, and what the programs need beside them to run.
#   - SQLite: the amalgamation that scripts/windows-toolchain made from Debian's sqlite3 source,
#     compiled here as a static library;
#   - ODBC: Windows' own odbc32;
#   - GoogleTest: cross-built from Debian's source in /usr/src/googletest;
#   - bin/: the Qt and MinGW run-time DLLs and the plug-ins, so that every program there runs as
#     it is (under Wine for the tests) and scripts/package windows takes what the programs import.
enable_language(C)
enable_language(RC)
# The version texts are Chinese, in UTF-8.
string(APPEND CMAKE_RC_FLAGS " --codepage=65001")

if(NOT EXISTS "${SALESDOCS_SQLITE_AMALGAMATION}/sqlite3.c")
  message(FATAL_ERROR "No SQLite amalgamation in '${SALESDOCS_SQLITE_AMALGAMATION}': run scripts/setup windows")
endif()
add_library(salesdocs_sqlite3 STATIC ${SALESDOCS_SQLITE_LIBRARY_SOURCES})
# Its header stands where Debian's libsqlite3-dev puts it on Linux: for every target.
include_directories(SYSTEM "${SALESDOCS_SQLITE_AMALGAMATION}")
# The options of the copy that Qt's own SQLite driver carries, which the Windows build was first
# tested with.
target_compile_definitions(salesdocs_sqlite3 PRIVATE
  NDEBUG SQLITE_ENABLE_COLUMN_METADATA SQLITE_ENABLE_FTS3 SQLITE_ENABLE_FTS3_PARENTHESIS SQLITE_ENABLE_FTS5
  SQLITE_ENABLE_JSON1 SQLITE_ENABLE_RTREE SQLITE_OMIT_COMPLETE SQLITE_OMIT_LOAD_EXTENSION)
# SQLite's code as it ships: its warnings at -Wextra are not ours to mend, so none are reported;
# no debug information either, which would triple the time this one large file takes.
target_compile_options(salesdocs_sqlite3 PRIVATE -w -g0)
add_library(SQLite::SQLite3 ALIAS salesdocs_sqlite3)

# <windows.h> without its min and max macros, and before ODBC's headers (cmake/windows-include/).
add_compile_definitions(NOMINMAX)
include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/windows-include")
add_library(ODBC::ODBC INTERFACE IMPORTED)
set_target_properties(ODBC::ODBC PROPERTIES INTERFACE_LINK_LIBRARIES odbc32)

set(SALESDOCS_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's source tree (Debian's googletest package)")
if(BUILD_TESTING OR NOT DEFINED BUILD_TESTING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${SALESDOCS_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()

# Run-time files beside the programs. The list is what a program of ours may load; the package
# takes only what its programs import (scripts/package windows reads their import tables).
function(salesdocs_windows_runtime)
  set(bin "${CMAKE_BINARY_DIR}/bin")
  file(MAKE_DIRECTORY "${bin}")
  foreach(module Core Gui Widgets Sql)
    if(TARGET Qt6::${module})
      file(COPY "${SALESDOCS_WINDOWS_QT}/bin/Qt6${module}.dll" DESTINATION "${bin}")
    endif()
  endforeach()
  foreach(plugin platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll)
    get_filename_component(folder "${plugin}" DIRECTORY)
    file(COPY "${SALESDOCS_WINDOWS_QT}/plugins/${plugin}" DESTINATION "${bin}/${folder}")
  endforeach()
  if(TARGET Qt6::Sql)
    file(COPY "${SALESDOCS_WINDOWS_QT}/plugins/sqldrivers" DESTINATION "${bin}")
  endif()
  foreach(library libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${library}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "The compiler does not know where ${library} is")
    endif()
    file(COPY "${path}" DESTINATION "${bin}")
  endforeach()
endfunction()

# Every program of the build gets the manifest (packaging/windows/salesdocs.manifest); the two
# that are shipped get it with their icon and version.
configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/manifest.rc.in" "${CMAKE_BINARY_DIR}/windows/manifest.rc" @ONLY)
set(SALESDOCS_WINDOWS_MANIFEST_RC "${CMAKE_BINARY_DIR}/windows/manifest.rc")

# The window program has no console; both programs carry the icon and the version.
function(salesdocs_windows_programs)
  foreach(tool salesdocs-venuegen salesdocs-floorsql)
    target_sources(${tool} PRIVATE "${SALESDOCS_WINDOWS_MANIFEST_RC}")
  endforeach()
  set_target_properties(salesdocs PROPERTIES WIN32_EXECUTABLE ON)
  foreach(program salesdocs salesdocs-cli)
    if(program STREQUAL "salesdocs")
      set(SALESDOCS_RC_DESCRIPTION "生成历史营业销售单(云仓库)")
    else()
      set(SALESDOCS_RC_DESCRIPTION "生成历史营业销售单(云仓库), 命令行")
    endif()
    set(SALESDOCS_RC_NAME "${program}")
    configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/salesdocs.rc.in"
                   "${CMAKE_BINARY_DIR}/windows/${program}.rc" @ONLY)
    target_sources(${program} PRIVATE "${CMAKE_BINARY_DIR}/windows/${program}.rc")
  endforeach()
  salesdocs_windows_runtime()
endfunction()

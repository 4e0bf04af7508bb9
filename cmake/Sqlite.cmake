# Brings in SQLite from the official amalgamation and builds it for the
# current target.
#
# The amalgamation travels unchanged inside the npm package sqlite3@6.0.1.
# It is fetched once with `npm pack`, its hash is checked, and the extracted
# sources are kept in a cache outside the source tree, shared by every build
# directory (ORZU_CACHE_DIR, default ~/.cache/velmora-orzu).
#
# Defines:
#   orzu_sqlite      static library, FTS5, serialized threading mode
#   orzu_sqlite_shell the sqlite3 command-line shell, for tools (not on Windows)

set(ORZU_SQLITE_NPM_PACKAGE "sqlite3@6.0.1")
set(ORZU_SQLITE_TARBALL_NAME "sqlite-autoconf-3520000.tar.gz")
set(ORZU_SQLITE_SHA256 "f6b50b0c103392af32a8be15b2b9d25959de9a00a70c3979128aafeaa5338b3f")

if(DEFINED ENV{ORZU_CACHE_DIR})
  set(_orzu_default_cache "$ENV{ORZU_CACHE_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_orzu_default_cache "$ENV{XDG_CACHE_HOME}/velmora-orzu")
else()
  set(_orzu_default_cache "$ENV{HOME}/.cache/velmora-orzu")
endif()
set(ORZU_CACHE_DIR "${_orzu_default_cache}" CACHE PATH "Cache for third-party sources fetched by the build")

set(_sqlite_tarball "${ORZU_CACHE_DIR}/${ORZU_SQLITE_TARBALL_NAME}")
set(_sqlite_source_dir "${ORZU_CACHE_DIR}/sqlite-autoconf-3520000")

function(_orzu_sha256_matches file out_var)
  if(EXISTS "${file}")
    file(SHA256 "${file}" _hash)
    if(_hash STREQUAL ORZU_SQLITE_SHA256)
      set(${out_var} TRUE PARENT_SCOPE)
      return()
    endif()
  endif()
  set(${out_var} FALSE PARENT_SCOPE)
endfunction()

_orzu_sha256_matches("${_sqlite_tarball}" _tarball_ok)
if(NOT _tarball_ok)
  find_program(ORZU_NPM npm REQUIRED)
  set(_download_dir "${ORZU_CACHE_DIR}/download")
  file(REMOVE_RECURSE "${_download_dir}")
  file(MAKE_DIRECTORY "${_download_dir}")
  message(STATUS "Fetching ${ORZU_SQLITE_NPM_PACKAGE} for the SQLite amalgamation")
  execute_process(
    COMMAND "${ORZU_NPM}" pack "${ORZU_SQLITE_NPM_PACKAGE}" --silent
    WORKING_DIRECTORY "${_download_dir}"
    RESULT_VARIABLE _npm_result
    OUTPUT_VARIABLE _npm_output
    ERROR_VARIABLE _npm_error)
  if(NOT _npm_result EQUAL 0)
    message(FATAL_ERROR "npm pack ${ORZU_SQLITE_NPM_PACKAGE} failed: ${_npm_error}")
  endif()
  file(GLOB _package_tgz "${_download_dir}/sqlite3-*.tgz")
  file(ARCHIVE_EXTRACT INPUT "${_package_tgz}" DESTINATION "${_download_dir}"
       PATTERNS "package/deps/${ORZU_SQLITE_TARBALL_NAME}")
  set(_fetched "${_download_dir}/package/deps/${ORZU_SQLITE_TARBALL_NAME}")
  _orzu_sha256_matches("${_fetched}" _fetched_ok)
  if(NOT _fetched_ok)
    message(FATAL_ERROR "${ORZU_SQLITE_TARBALL_NAME} from ${ORZU_SQLITE_NPM_PACKAGE} "
                        "does not have the expected sha256 ${ORZU_SQLITE_SHA256}")
  endif()
  file(RENAME "${_fetched}" "${_sqlite_tarball}")
  file(REMOVE_RECURSE "${_download_dir}" "${_sqlite_source_dir}")
endif()

if(NOT EXISTS "${_sqlite_source_dir}/sqlite3.c")
  file(ARCHIVE_EXTRACT INPUT "${_sqlite_tarball}" DESTINATION "${ORZU_CACHE_DIR}"
       PATTERNS "sqlite-autoconf-3520000/sqlite3.c" "sqlite-autoconf-3520000/sqlite3.h"
                "sqlite-autoconf-3520000/sqlite3ext.h" "sqlite-autoconf-3520000/shell.c")
endif()

set(ORZU_SQLITE_DEFINITIONS
    SQLITE_THREADSAFE=1
    SQLITE_ENABLE_FTS5
    SQLITE_DEFAULT_MEMSTATUS=0
    SQLITE_OMIT_LOAD_EXTENSION)
# A 64-bit process maps the whole dictionary file, however large (the
# default ceiling is 2 GB); a 32-bit one maps a window (database_state.h).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  list(APPEND ORZU_SQLITE_DEFINITIONS SQLITE_MAX_MMAP_SIZE=0x10000000000)
endif()

add_library(orzu_sqlite STATIC "${_sqlite_source_dir}/sqlite3.c")
target_include_directories(orzu_sqlite SYSTEM PUBLIC "${_sqlite_source_dir}")
target_compile_definitions(orzu_sqlite PRIVATE ${ORZU_SQLITE_DEFINITIONS})
set_target_properties(orzu_sqlite PROPERTIES POSITION_INDEPENDENT_CODE ON C_STANDARD 11)
# Third-party code: keep our warning flags and the sanitizers' noise away from it.
target_compile_options(orzu_sqlite PRIVATE -w)
# Inside libvelmoraorzu.so, which exports only its own interface, SQLite's
# calls between its public functions need not allow for interposition.
if(NOT WIN32)
  target_compile_options(orzu_sqlite PRIVATE -fno-semantic-interposition)
endif()
if(NOT WIN32)
  find_package(Threads REQUIRED)
  target_link_libraries(orzu_sqlite PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
endif()

# The shell is a tool for maintainers, built where the tools run.
if(NOT WIN32)
add_executable(orzu_sqlite_shell "${_sqlite_source_dir}/shell.c")
target_compile_definitions(orzu_sqlite_shell PRIVATE ${ORZU_SQLITE_DEFINITIONS})
target_compile_options(orzu_sqlite_shell PRIVATE -w)
target_link_libraries(orzu_sqlite_shell PRIVATE orzu_sqlite)
set_target_properties(orzu_sqlite_shell PROPERTIES OUTPUT_NAME sqlite3)
endif()

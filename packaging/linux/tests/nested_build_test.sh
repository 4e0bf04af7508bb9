#!/usr/bin/env bash
# The library built inside another project: configures the parent project of
# nested/ (add_subdirectory of the source tree), builds its C program against
# the `velmoraorzu` target, and runs it on the demo dictionary.
#
#   nested_build_test.sh SOURCE_DIR WORK_DIR
#
# The settings of the build under test come from the environment (see
# packaging/linux/tests/CMakeLists.txt): CMAKE_COMMAND, CMAKE_GENERATOR,
# ORZU_CACHE_DIR (its SQLite cache), ORZU_CC and ORZU_CXX (its compilers),
# ORZU_JOBS, ORZU_REFERENCE_ORZU (the build tree's `orzu`).
#
# Checks that the nested library has no tests, benchmarks or install rules
# of its own, that the parent's build made only the library and the demo
# dictionary (no `orzu` command), and that the program loads the nested
# library and answers "casă" as the build tree's `orzu` does. The parent
# sets no build type, so nothing is optimised: the build is the test's
# whole cost. The SQLite cache of the build under test is reused, so
# nothing is fetched.
set -euo pipefail

source="$1"
work="$2"
rm -rf "$work"
unset VELMORAORZU_DB_PATH LD_LIBRARY_PATH

. "$(dirname "$0")/checks.sh"

quietly() {  # log command...: runs the command, printing its output only when it fails
  local log="$1"
  shift
  "$@" >"$log" 2>&1 || {
    cat "$log" >&2
    exit 1
  }
}

started=$SECONDS
quietly "$work.configure.log" "$CMAKE_COMMAND" -S "$source/packaging/linux/tests/nested" -B "$work" \
  -G "$CMAKE_GENERATOR" -DORZU_SOURCE_DIR="$source" -DORZU_CACHE_DIR="$ORZU_CACHE_DIR" \
  -DCMAKE_C_COMPILER="$ORZU_CC" -DCMAKE_CXX_COMPILER="$ORZU_CXX"
quietly "$work.build.log" "$CMAKE_COMMAND" --build "$work" -j "$ORZU_JOBS"
echo "parent configured and built in $((SECONDS - started)) s"

nested="$work/velmoraorzu"
for option in ORZU_BUILD_TESTS ORZU_BUILD_BENCHMARKS ORZU_INSTALL; do
  check_equal "$option in a nested build" OFF \
    "$(sed -n "s/^$option:BOOL=//p" "$work/CMakeCache.txt")"
done
[ ! -e "$nested/CTestTestfile.cmake" ] || fail "the nested build has tests"
! grep -rq --include=cmake_install.cmake 'file(INSTALL' "$nested" ||
  fail "the nested build has install rules"
[ ! -e "$nested/front/orzu" ] || fail "the parent's build made the orzu command too"

check_equal "the library the program loads" "$(readlink -f "$nested/libvelmoraorzu.so")" \
  "$(loaded_library "$work/consumer")"
check_equal "search casă through the nested library" \
  "$("$ORZU_REFERENCE_ORZU" search casă)" "$("$work/consumer" casă)"

exit_on_failures
rm -rf "$work" "$work".*.log
echo "nested build: the parent's program answers as orzu does, through the nested library"

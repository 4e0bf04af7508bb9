#!/usr/bin/env bash
# The library built inside another project: configures the parent project of
# nested/ (add_subdirectory of the source tree), builds its C program against
# the `velmoraorzu` target, and runs it on the demo dictionary.
#
#   nested_build_test.sh SOURCE_DIR WORK_DIR CMAKE_COMMAND GENERATOR SQLITE_CACHE_DIR
#                        C_COMPILER CXX_COMPILER JOBS REFERENCE_ORZU
#
# Checks that the nested library has no tests, benchmarks or install rules
# of its own, that the parent's build made only the library and the demo
# dictionary (no `orzu` command), and that the program loads the nested
# library and answers "casă" as REFERENCE_ORZU (the build tree's `orzu`)
# does. The parent sets no build type, so nothing is optimised: the build
# is the test's whole cost. The SQLite cache of the build under test is
# reused, so nothing is fetched.
set -euo pipefail

source_dir="$1"
work="$2"
cmake="$3"
generator="$4"
cache="$5"
c_compiler="$6"
cxx_compiler="$7"
jobs="$8"
reference_orzu="$9"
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
quietly "$work.configure.log" "$cmake" -S "$source_dir/packaging/linux/tests/nested" -B "$work" \
  -G "$generator" -DORZU_SOURCE_DIR="$source_dir" -DORZU_CACHE_DIR="$cache" \
  -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler"
quietly "$work.build.log" "$cmake" --build "$work" -j "$jobs"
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
  "$("$reference_orzu" search casă)" "$("$work/consumer" casă)"

exit_on_failures
rm -rf "$work" "$work".*.log
echo "nested build: the parent's program answers as orzu does, through the nested library"

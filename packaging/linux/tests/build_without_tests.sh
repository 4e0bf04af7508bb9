#!/usr/bin/env bash
# A build of the library and the commands alone needs neither GoogleTest nor
# the benchmark library: configures the tree with ORZU_BUILD_TESTS and
# ORZU_BUILD_BENCHMARKS off, and checks that nothing generated names them.
#
#   build_without_tests.sh SOURCE_DIR WORK_DIR CMAKE_COMMAND GENERATOR SQLITE_CACHE_DIR
#
# The SQLite cache of the build under test is reused, so nothing is fetched.
set -euo pipefail

source_dir="$1"
work="$2"
cmake="$3"
generator="$4"
cache="$5"
rm -rf "$work"

"$cmake" -S "$source_dir" -B "$work" -G "$generator" -DORZU_BUILD_TESTS=OFF \
  -DORZU_BUILD_BENCHMARKS=OFF -DORZU_CACHE_DIR="$cache" >"$work.log" 2>&1 || {
  cat "$work.log" >&2
  exit 1
}
found="$(grep -rIl -e googletest -e gtest -e gmock -e libbenchmark -e 'benchmark::' "$work" || true)"
if [ -n "$found" ]; then
  echo "FAIL: a build without tests names GoogleTest or the benchmark library in:" >&2
  echo "$found" >&2
  exit 1
fi
# The library and the commands are still there to build and install.
targets="$("$cmake" --build "$work" --target help)"
for target in velmoraorzu orzu_command orzu-build; do
  grep -q "^$target:" <<<"$targets" || { echo "FAIL: no target $target" >&2; exit 1; }
done
if [ -e "$work/CTestTestfile.cmake" ]; then
  echo "FAIL: a build without tests has tests" >&2
  exit 1
fi
rm -rf "$work" "$work.log"
echo "build without tests: configured, no GoogleTest, no benchmark library"

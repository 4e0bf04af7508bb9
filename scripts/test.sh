#!/usr/bin/env bash
# Sets up everything, builds the three targets and runs every test:
# the Linux tests, the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the thread tests under ThreadSanitizer
# (linux-tsan), a short run of each fuzz target (fuzz: clang, libFuzzer), and
# the win64 and win32 test programs under Wine. The linux-tsan and fuzz
# presets build only the programs they run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh all

jobs="$(nproc)"
started=$SECONDS
# The Windows builds take two host programs from the Linux build: the
# dictionary builder that writes their demo database, and the `orzu` command
# whose answers the script-host tests compare with the DLL's, byte for byte.
host_tools=(-DORZU_HOST_BUILDER="$PWD/build/linux/tools/orzu-build"
            -DORZU_LINUX_ORZU="$PWD/build/linux/front/orzu")
for preset in linux linux-asan linux-tsan fuzz win64 win32; do
  echo "=== $preset: configure and build"
  case "$preset" in
    win*) cmake --preset "$preset" "${host_tools[@]}" >/dev/null ;;
    *) cmake --preset "$preset" >/dev/null ;;
  esac
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
for preset in linux linux-asan linux-tsan fuzz win64 win32; do
  echo "=== $preset: tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done
echo "=== all done in $((SECONDS - started)) s"
exit "$status"

#!/usr/bin/env bash
# Sets up everything, builds the three targets and runs every test:
# the Linux tests, the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the thread tests under ThreadSanitizer
# (linux-tsan), a short run of each fuzz target (fuzz: clang, libFuzzer), and
# the win32 and win64 test programs under Wine; the win64 build also makes
# the Windows Installer package of both DLLs and tests it under Wine. The
# linux-tsan and fuzz presets build only the programs they run.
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
# The package is made by the win64 build from its own DLL and the win32
# build's, which is therefore built first.
presets=(linux linux-asan linux-tsan fuzz win32 win64)
for preset in "${presets[@]}"; do
  echo "=== $preset: configure and build"
  case "$preset" in
    win32) cmake --preset "$preset" "${host_tools[@]}" >/dev/null ;;
    win64) cmake --preset "$preset" "${host_tools[@]}" \
             -DORZU_WIN32_COMPONENT="$PWD/build/win32/VelmoraOrzuCom.dll" >/dev/null ;;
    *) cmake --preset "$preset" >/dev/null ;;
  esac
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
for preset in "${presets[@]}"; do
  echo "=== $preset: tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done
echo "=== all done in $((SECONDS - started)) s"
exit "$status"

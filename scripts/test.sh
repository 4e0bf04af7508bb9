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

# The Wine servers of the two build prefixes outlive their last program by
# minutes (cmake/wine-run.sh), and are stopped here; every other prefix of
# the tests stops its own. Ten seconds later no Wine process whose prefix lies
# in this build tree may be left.
for prefix in build/win32/wineprefix build/win64/wineprefix; do
  [ ! -d "$prefix" ] || WINEPREFIX="$PWD/$prefix" wineserver -k 2>/dev/null || true
done
sleep 10
left="$(grep -lsz "^WINEPREFIX=$PWD/build/" /proc/[0-9]*/environ | cut -d/ -f3 | paste -sd, || true)"
if [ -n "$left" ]; then
  echo "=== FAIL: Wine processes of this tree's prefixes are still running:"
  ps -o pid,rss,args -p "$left" || true
  status=1
fi
echo "=== all done in $((SECONDS - started)) s"
exit "$status"

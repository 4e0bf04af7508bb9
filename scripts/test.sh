#!/usr/bin/env bash
# Sets up everything, builds the three targets and runs every test:
# the Linux tests, the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the win64 and win32 test programs under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh all

jobs="$(nproc)"
started=$SECONDS
for preset in linux linux-asan win64 win32; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

status=0
for preset in linux linux-asan win64 win32; do
  echo "=== $preset: tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done
echo "=== all done in $((SECONDS - started)) s"
exit "$status"

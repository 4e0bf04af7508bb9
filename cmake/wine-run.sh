#!/bin/sh
# Runs a Windows program under Wine for CTest, in a prefix private to the
# build tree. Usage: wine-run.sh PREFIX_DIR PROGRAM [ARGS...]
# The prefix is created on first use (under a lock, since CTest runs tests in
# parallel) and the wine server is kept alive between tests.
set -e
prefix="$1"; shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export WINEARCH=win64
mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/.orzu-ready" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$prefix/.orzu-ready"
  fi
) 9>"$prefix.lock"
wineserver -p 600 >/dev/null 2>&1 || true
exec wine "$@"

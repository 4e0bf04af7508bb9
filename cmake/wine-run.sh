#!/bin/sh
# Runs a Windows program under Wine for CTest, in a prefix private to the
# build tree. Usage: wine-run.sh PREFIX_DIR PROGRAM [ARGS...]
#
# The prefix is created on first use, under a lock since CTest runs tests in
# parallel. The wine server is started by this script, detached from every
# inherited descriptor: a server that kept CTest's output pipe open would make
# CTest wait for it long after the test ended. It stays up for five minutes
# after its last program ends, so that the next test does not pay for a new
# server and its services; whoever runs a whole test suite stops it at the end
# (scripts/test.sh does: `WINEPREFIX=PREFIX_DIR wineserver -k`).
set -e
prefix="$1"; shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export WINEARCH=win64
mkdir -p "$prefix"

start_server() {
  # The time is part of the option: "-p 300" would be "forever" and a stray
  # argument.
  wineserver -p300 </dev/null >/dev/null 2>&1 9>&- || true
}

(
  flock 9
  start_server
  if [ ! -f "$prefix/.orzu-ready" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
    touch "$prefix/.orzu-ready"
  fi
  # Wine's services (services.exe, winedevice.exe, rpcss) start with the
  # first program of a server and live as long as it: started here, they do
  # not inherit the test's output pipe.
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
) 9>"$prefix.lock"
start_server
exec wine "$@"

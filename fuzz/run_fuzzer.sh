#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from its seed corpus, as the tests
# do: run_fuzzer.sh TARGET SEED_DIR SECONDS [libFuzzer options...]
# (options given override the defaults below).
# New inputs go to a scratch folder removed afterwards, so the seeds in the
# repository are only read. A finding leaves its input in the current folder
# (crash-*, timeout-*, leak-*) and fails the run.
set -euo pipefail
target="$1" seeds="$2" seconds="$3"
shift 3
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "$@" "$scratch" "$seeds"

#!/usr/bin/env bash
# Runs the fuzz targets long, each in turn, from a corpus kept between runs.
#
#   scripts/fuzz.sh [-t SECONDS] [-j WORKERS] [TARGET...]
#
# SECONDS per target (default 3600), WORKERS fuzzing processes per target
# (default 2; libFuzzer's fork mode). With no TARGET, all of them:
#   query_filter_fuzzer definition_formatter_fuzzer text_helpers_fuzzer
#   search_request_fuzzer
# Builds the preset `fuzz` (clang) first. The corpus grows in
# build/fuzz/long/TARGET/corpus (the seeds in fuzz/corpus/TARGET are only
# read); a finding stops its target and is left in build/fuzz/long/TARGET/
# as crash-*, timeout-* or leak-*, with the log beside it. Exits non-zero
# when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=3600
workers=2
while getopts "t:j:" option; do
  case "$option" in
    t) seconds="$OPTARG" ;;
    j) workers="$OPTARG" ;;
    *) sed -n '2,15p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(query_filter_fuzzer definition_formatter_fuzzer
                                      text_helpers_fuzzer search_request_fuzzer)

scripts/setup.sh linux >/dev/null
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# The longest input each target takes (what fits its checks in reasonable
# time), and how long one input may run before it counts as a hang: a whole
# request may spend a request's regex budget, a few seconds under the
# sanitizers.
max_len() {
  case "$1" in
    search_request_fuzzer | text_helpers_fuzzer) echo 512 ;;
    *) echo 1024 ;;
  esac
}
timeout_of() {
  case "$1" in
    search_request_fuzzer) echo 30 ;;
    *) echo 10 ;;
  esac
}

repository="$PWD"
status=0
for target in "${targets[@]}"; do
  binary="$PWD/build/fuzz/fuzz/$target"
  [ -x "$binary" ] || { echo "fuzz: no target $target" >&2; exit 2; }
  work="$PWD/build/fuzz/long/$target"
  mkdir -p "$work/corpus"
  echo "=== $target: $seconds s, $workers workers"
  if (cd "$work" && "$binary" -fork="$workers" -max_total_time="$seconds" -timeout="$(timeout_of "$target")" \
        -rss_limit_mb=2048 -max_len="$(max_len "$target")" -print_final_stats=1 \
        corpus "$repository/fuzz/corpus/$target" >log 2>&1); then
    echo "$target: no finding"
  else
    echo "$target: FINDING, see $work/log and the crash-*/timeout-* files there"
    status=1
  fi
  # The last progress line: total executions, coverage and features.
  grep -E '^#[0-9]+' "$work/log" | tail -1 || true
done
exit "$status"

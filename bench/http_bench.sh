#!/usr/bin/env bash
# The HTTP face under load: orzu-http-bench (in process), then `orzu serve
# --http` on loopback driven by wrk with exact look-ups of the dictionary's
# own words at 1, 16 and 64 connections: requests per second and latency.
#
#   http_bench.sh ORZU ORZU_HTTP_BENCH DICTIONARY [SECONDS [THREADS]]
# THREADS: the server's worker threads (default one per core). Prints the
# figures; asserts nothing about time.
set -euo pipefail
orzu="$1" http_bench="$2" dictionary="$3" seconds="${4:-10}" threads="${5:-$(nproc)}"
command -v wrk >/dev/null || { echo "http_bench: wrk is missing (Debian package wrk)" >&2; exit 77; }

work="$(mktemp -d)"
server=""
cleanup() {
  if [ -n "$server" ]; then kill -TERM "$server" 2>/dev/null || true; wait "$server" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

inprocess_seconds=2
[ "$seconds" -ge 2 ] || inprocess_seconds=0.2
"$http_bench" --db "$dictionary" --seconds "$inprocess_seconds" --targets "$work/targets"

cat >"$work/targets.lua" <<'LUA'
local targets = {}
for line in io.lines(os.getenv("ORZU_TARGETS")) do targets[#targets + 1] = line end
local next_target = math.random(#targets)
request = function()
  next_target = next_target % #targets + 1
  return wrk.format("GET", targets[next_target])
end
LUA

"$orzu" serve --quiet --db "$dictionary" --threads "$threads" --http 127.0.0.1:0 2>"$work/log" &
server=$!
for _ in $(seq 50); do
  grep -q "http://127.0.0.1:" "$work/log" && break
  sleep 0.1
done
url="$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/log" | head -1)"
[ -n "$url" ] || { cat "$work/log" >&2; exit 1; }

echo
echo "orzu serve --http on loopback, $threads worker threads, wrk ${seconds} s per row"
printf '%-12s %14s %12s %12s\n' connections "requests/s" "median" "p99"
summarize() {  # label, wrk output
  awk -v connections="$1" '
    /^ +50%/ { median = $2 }
    /^ +99%/ { p99 = $2 }
    /^Requests\/sec:/ { rate = $2 }
    /Non-2xx/ { bad = $NF }
    END {
      printf "%-12s %14s %12s %12s\n", connections, rate, median, p99
      if (bad != "") printf "  %s answers were not 200\n", bad
    }' "$2"
}
for connections in 1 16 64; do
  clients=$(( connections < 4 ? connections : 4 ))
  ORZU_TARGETS="$work/targets" wrk -t "$clients" -c "$connections" -d "${seconds}s" --latency \
    -s "$work/targets.lua" "$url" >"$work/wrk.$connections"
  summarize "$connections" "$work/wrk.$connections"
done
# The same socket path without a look-up: a page file at one connection.
wrk -t 1 -c 1 -d "${seconds}s" --latency "$url/orzu.css" >"$work/wrk.static"
summarize "1, /orzu.css" "$work/wrk.static"

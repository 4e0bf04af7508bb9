#!/usr/bin/env bash
# `orzu serve` beside Debian's dictd, serving the same entries, measured by
# the same client (orzu-dict-bench) on loopback: DEFINE and `lev` MATCH at
# 1, 16 and 64 connections, and STATUS (next to no work: the loopback and the
# client alone).
#
#   bench/dict_vs_dictd.sh BUILD_DIR [DICTIONARY] [REQUESTS]
#
# `orzu serve` runs as a service does, writing its log line per request (to
# a file); ORZU_SERVE_OPTIONS adds options to it (`--quiet`, `--spin 0` …).
#
# DICTIONARY defaults to BUILD_DIR/sinonime.orzu (cmake --build BUILD_DIR
# --target thesaurus_dictionary) or else the demo dictionary. The entries
# are each headword with its definitions as `orzu search` gives them,
# converted for dictd with dictfmt. The DEFINE words are headwords sampled
# from the dictionary; the MATCH words headwords of three or four letters
# with one letter changed (the short misspellings a spelling client sends). Both servers run on ports the system
# picked and are stopped at the end. Prints a Markdown table.
set -euo pipefail
build="$(cd "$1" && pwd)"
db="${2:-}"
requests="${3:-2000}"
if [ -z "$db" ]; then
  db="$build/sinonime.orzu"
  [ -f "$db" ] || db="$build/orzu"
fi
orzu="$build/front/orzu"
bench="$build/bench/orzu-dict-bench"
for tool in dictd dictfmt python3; do
  command -v "$tool" >/dev/null || { echo "dict_vs_dictd: $tool is not installed" >&2; exit 77; }
done
work="$(mktemp -d)"
chmod 755 "$work"  # dictd reads its files after giving up root
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -f "$work/dictd.pid" ] && kill "$(cat "$work/dictd.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# --- the same entries for dictd -------------------------------------------
python3 - "$db" "$work" <<'PYTHON'
import random, sqlite3, sys
db, work = sys.argv[1], sys.argv[2]
connection = sqlite3.connect("file:%s?mode=ro" % db, uri=True)
headwords = sorted({row[0] for row in connection.execute("select lexem from lexem")})
with open(work + "/headwords", "w") as out:
    out.write("\n".join(headwords) + "\n")
random.seed(1)
sample = random.sample(headwords, min(1000, len(headwords)))
with open(work + "/define-words", "w") as out:
    out.write("\n".join(sample) + "\n")
letters = "abcdefghijlmnoprstuvz"
short = [w for w in headwords if 3 <= len(w) <= 4 and w.isalpha()]
with open(work + "/lev-words", "w") as out:
    for word in random.sample(short, min(500, len(short))):
        at = random.randrange(len(word))
        out.write(word[:at] + random.choice(letters) + word[at + 1:] + "\n")
PYTHON
"$orzu" search --db "$db" --json --stdin <"$work/headwords" | python3 -c '
import json, sys
with open(sys.argv[1], "w") as out:
    for line in sys.stdin:
        record = json.loads(line)
        if record.get("outcome") != "found":
            continue
        out.write("_____\n\n%s\n%s\n\n" % (record["query"],
                  "\n\n".join(item["text"] for item in record["items"])))
' "$work/entries.c5"
(cd "$work" && LC_ALL=C.UTF-8 dictfmt -c5 --utf8 --locale C.UTF-8 -s "orzu" -u "orzu" orzu \
  <entries.c5 >/dev/null 2>&1)
cat >"$work/dictd.conf" <<CONF
database orzu {
  data "$work/orzu.dict"
  index "$work/orzu.index"
}
CONF

# --- the two servers -------------------------------------------------------
dictd_port="$(free_port)"
dictd --config "$work/dictd.conf" --port "$dictd_port" --listen-to 127.0.0.1 \
  --locale C.UTF-8 --pid-file "$work/dictd.pid" --limit 200 --depth 256
# shellcheck disable=SC2086  # the options are words
"$orzu" serve --db "$db" --listen 127.0.0.1:0 --port-file "$work/orzu.port" \
  --max-connections 1000 ${ORZU_SERVE_OPTIONS:-} 2>"$work/orzu.log" &
pids+=($!)
for _ in $(seq 200); do
  [ -f "$work/orzu.port" ] && [ -f "$work/dictd.pid" ] && break
  sleep 0.05
done
orzu_port="$(awk '{print $2; exit}' "$work/orzu.port")"
sleep 0.5

echo "dictionary: $db ($(wc -l <"$work/headwords") headwords), $requests requests per connection,"
echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start;"
echo "orzu serve ${ORZU_SERVE_OPTIONS:-with its log}; times in microseconds, answers that found something last"
echo
echo "| server | request | connections | median | p99 | requests/s | found |"
echo "|---|---|---|---|---|---|---|"
for command in define lev status; do
  for server in orzu dictd; do
    port="$orzu_port"
    [ "$server" = dictd ] && port="$dictd_port"
    label="orzu serve"
    [ "$server" = dictd ] && label="dictd"
    words="$work/$command-words"
    [ "$command" = status ] && words="$work/define-words"  # sent none
    "$bench" --port "$port" --words "$words" --command "$command" \
      --requests "$requests" --label "$label"
  done
done

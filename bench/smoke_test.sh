#!/bin/sh
# Builds a small realistic dictionary and runs orzu-bench --quick on it.
# Usage: smoke_test.sh GENERATOR BENCH WORK_DIRECTORY WORD_LIST_DIC
# Exits 77 (skipped) when the hunspell word list (the .dic file the generator
# reads by default) or unmunch is not installed.
set -eu
generator="$1"
bench="$2"
work="$3"
dic="$4"

if [ ! -r "$dic" ] || ! command -v unmunch >/dev/null 2>&1; then
  echo "skipped: hunspell-ro or hunspell-tools is not installed"
  exit 77
fi

mkdir -p "$work"
"$generator" --quiet --force --scale 0.01 --seed 1 --out "$work/small.orzu"
"$bench" --quick --threads 1,2 --memory-objects 1,2 --db "$work/small.orzu"

#!/bin/sh
# The trigram path ranked from the posting lists against the FTS5 statement,
# on a generated dictionary: misspelling by misspelling (rows, scores and
# answers, orzu-trigram-identity), then whole answers byte for byte against
# the same dictionary built without the lists (orzu-trigram-answers, diff).
# Usage: trigram_identity.sh GENERATOR IDENTITY ANSWERS WORK_DIRECTORY SCALE COUNT WORD_LIST_DIC
# Exits 77 (skipped) when the hunspell word list (the .dic file the generator
# reads by default) or unmunch is not installed.
set -eu
generator="$1"
identity="$2"
answers="$3"
work="$4"
scale="$5"
count="$6"
dic="$7"

if [ ! -r "$dic" ] || ! command -v unmunch >/dev/null 2>&1; then
  echo "skipped: hunspell-ro or hunspell-tools is not installed"
  exit 77
fi

mkdir -p "$work"
with="$work/with-postings.orzu"
without="$work/without-postings.orzu"
"$generator" --quiet --force --scale "$scale" --seed 1 --out "$with"
"$generator" --quiet --force --scale "$scale" --seed 1 --no-trigram-postings --out "$without"
"$identity" --db "$with" --count "$count"
"$answers" --db "$with" --count "$count" > "$work/with-postings.answers"
"$answers" --db "$without" --count "$count" > "$work/without-postings.answers"
if ! cmp -s "$work/with-postings.answers" "$work/without-postings.answers"; then
  echo "whole answers differ from those of the dictionary without the posting lists:"
  diff "$work/with-postings.answers" "$work/without-postings.answers" | head -20
  exit 1
fi
echo "$(wc -l < "$work/with-postings.answers") whole answers identical with and without the posting lists"
rm -f "$with" "$without"

#!/bin/sh
# Runs the automation server's VBScript or JScript tests under Wine's cscript
# and compares the answers, byte for byte, with the Linux `orzu` command's
# answers to the same calls on the same demo dictionary.
#
#   script_host_test.sh --wine-run WINE_RUN --prefix PREFIX --helper HELPER
#       --cscript 'C:\windows\...\cscript.exe' --language vbs|js
#       --scripts SOURCE_DIR --work WORK_DIR --database DEMO_DB
#       [--linux-orzu ORZU]
#
# The DLL must be registered in PREFIX (the CTest fixture does that). HELPER
# starts cscript with the bitness of the build (see automation_host_helper).
# Steps:
#   1. answers.* writes the answer of every case of script_host_cases.txt;
#   2. internal_error.* checks the automation error of an internal failure,
#      with VELMORAORZU_DB_PATH of the host's own environment naming an
#      SQLite file without tables (which also shows that a process's own
#      value wins over a machine-wide one, where one is set);
#   3. each answer is compared with `ORZU <arguments> --db DEMO_DB`, whose
#      plain output is the component's exact text and one line feed.
# Exit status 0 when all holds, 1 when anything differs, 77 (skipped) when
# steps 1 and 2 held but no Linux `orzu` was given to compare with.
set -eu

linux_orzu=""
while [ $# -gt 0 ]; do
  case "$1" in
    --wine-run) wine_run=$2 ;;
    --prefix) prefix=$2 ;;
    --helper) helper=$2 ;;
    --cscript) cscript=$2 ;;
    --language) language=$2 ;;
    --scripts) scripts=$2 ;;
    --work) work=$2 ;;
    --database) database=$2 ;;
    --linux-orzu) linux_orzu=$2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

# Scripts ended by the host report this status; see answers.vbs.
finished=10
tab=$(printf '\t')

# Wine's drive Z: is the Unix root.
windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }

# run_script [--set NAME=VALUE] SCRIPT [ARGUMENTS...]
# --set gives the host NAME=VALUE through HELPER, its Windows parent: under
# Wine a variable of this shell's environment is overridden by one of the
# same name in the registry's environment (an installed package's
# VELMORAORZU_DB_PATH, for instance), while one set by the parent process
# reaches the host as on Windows.
run_script() {
  set_variable=""
  if [ "$1" = --set ]; then
    set_variable=$2
    shift 2
  fi
  script=$1
  shift
  status=0
  "$wine_run" "$prefix" "$helper" run ${set_variable:+--set "$set_variable"} "$cscript" //nologo \
    "$(windows_path "$scripts/$script")" "$@" || status=$?
  if [ "$status" -ne "$finished" ]; then
    echo "FAIL: $script ended with status $status" >&2
    return 1
  fi
}

if [ ! -f "$database" ]; then
  echo "FAIL: the demo dictionary $database has not been built" >&2
  exit 1
fi

rm -rf "$work"
mkdir -p "$work/answers"
# The hosts read the case table as UTF-16 with a byte-order mark.
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$scripts/script_host_cases.txt"; } \
  > "$work/cases.txt"

failed=0
run_script "answers.$language" "$(windows_path "$work/cases.txt")" \
  "$(windows_path "$work/answers")" || failed=1

: > "$work/no-tables"
run_script --set "VELMORAORZU_DB_PATH=$(windows_path "$work/no-tables")" \
  "internal_error.$language" || failed=1

if [ "$failed" -ne 0 ]; then exit 1; fi
if [ -z "$linux_orzu" ]; then
  echo "SKIPPED: answers not compared; configure with -DORZU_LINUX_ORZU=<the Linux orzu command>"
  exit 77
fi

compared=0
while IFS= read -r line; do
  case "$line" in '' | '#'*) continue ;; esac
  # Split on tabs, keeping empty fields (an empty query text is a case).
  set --
  rest="$line$tab"
  while [ -n "$rest" ]; do
    set -- "$@" "${rest%%"$tab"*}"
    rest=${rest#*"$tab"}
  done
  name=$1
  command=$2
  shift 2

  answer="$work/answers/$name.txt"
  if [ ! -f "$answer" ]; then
    echo "FAIL: $name: no answer from the $language host" >&2
    failed=1
    continue
  fi
  # The host writes UTF-16 with a byte-order mark.
  tail -c +3 "$answer" | iconv -f UTF-16LE -t UTF-8 > "$work/answers/$name.utf8"

  status=0
  "$linux_orzu" "$command" --db "$database" "$@" > "$work/answers/$name.plain" || status=$?
  # The text without the line feed that ends the plain output.
  head -c -1 "$work/answers/$name.plain" > "$work/answers/$name.expected"
  # 0: found (or the dictionary list), 1: not found or no text.
  if [ "$status" -gt 1 ]; then
    echo "FAIL: $name: orzu $command $* exited with $status" >&2
    failed=1
  elif [ "$(tail -c 1 "$work/answers/$name.plain" | wc -l)" -ne 1 ]; then
    echo "FAIL: $name: the output of orzu $command $* does not end with a line feed" >&2
    failed=1
  elif ! cmp -s "$work/answers/$name.expected" "$work/answers/$name.utf8"; then
    echo "FAIL: $name: the $language host's answer differs from orzu $command $*" >&2
    diff "$work/answers/$name.expected" "$work/answers/$name.utf8" >&2 || true
    failed=1
  fi
  compared=$((compared + 1))
done < "$scripts/script_host_cases.txt"

echo "$compared answers compared"
exit "$failed"

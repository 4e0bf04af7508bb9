#!/usr/bin/env bash
# The Python package the build writes, installed by pip into a fresh virtual
# environment and used from there.
#
#   python_package_test.sh PYTHON PACKAGE_DIR REFERENCE_ORZU WORK_DIR
#
# PACKAGE_DIR is build/<preset>/python. Without PYTHONPATH,
# VELMORAORZU_LIBRARY or VELMORAORZU_DB_PATH, and from a folder outside the
# checkout, the installed module loads the library copy inside the installed
# package, which opens the demo dictionary beside it, and answers "casă" as
# the build tree's `orzu` does. pip fetches nothing (--no-index): the
# package's build backend needs nothing but the interpreter. Exit status 77
# (skipped) when the interpreter cannot make a virtual environment with pip
# (Debian package python3-venv; scripts/setup.sh installs it).
set -euo pipefail

python="$1"
package="$2"
reference_orzu="$3"
work="$4"
rm -rf "$work"
mkdir -p "$work"
unset PYTHONPATH VELMORAORZU_LIBRARY VELMORAORZU_DB_PATH

if ! "$python" -m venv "$work/venv" >"$work/venv.log" 2>&1; then
  cat "$work/venv.log"
  echo "SKIPPED: $python -m venv failed (python3-venv)"
  exit 77
fi
"$work/venv/bin/python" -m pip install --no-index --quiet "$package" >"$work/pip.log" 2>&1 || {
  cat "$work/pip.log" >&2
  echo "FAIL: pip install $package" >&2
  exit 1
}

cd "$work"
answer="$("$work/venv/bin/python" -c '
import sys, velmoraorzu, velmoraorzu._library
print(velmoraorzu.__file__)
print(velmoraorzu._library.library()._name)
print(velmoraorzu.Orzu().search(sys.argv[1]).text)' casă)"
failures=0
check_equal() {  # what expected actual
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1" >&2
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") >&2 || true
    failures=$((failures + 1))
  fi
}
module_dir="$("$work/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_path("platlib"))')/velmoraorzu"
{ read -r module; read -r library; } <<<"$answer"
check_equal "the module imported" "$module_dir/__init__.py" "$module"
check_equal "the library loaded" "$module_dir/libvelmoraorzu.so.1" "$library"
check_equal "search casă" "$("$reference_orzu" search casă)" "$(sed 1,2d <<<"$answer")"
"$work/venv/bin/python" -m pip uninstall --yes --quiet velmoraorzu
check_equal "pip uninstall leaves nothing" "" "$(ls -A "$module_dir" 2>/dev/null || true)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "python package: all checks passed"

# The checks the install and build scripts of this folder share, sourced by
# them: each failed check is printed and counted, and the script goes on so
# that one run lists every failure; exit_on_failures ends it with status 1
# when any check failed.

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check_equal() {  # what expected actual
  if [ "$2" != "$3" ]; then
    fail "$1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") >&2 || true
  fi
}
check_contains() {  # what text part
  case "$2" in
    *"$3"*) ;;
    *) fail "$1: no \"$3\" in: $2" ;;
  esac
}
# The library a program loads, as the loader resolves it, with links followed.
loaded_library() {
  local line
  line="$(ldd "$1" | grep 'libvelmoraorzu\.so')" || return 1
  line="${line#*=> }"
  readlink -f "${line%% (*}"
}
exit_on_failures() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
}

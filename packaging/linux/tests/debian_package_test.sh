#!/usr/bin/env bash
# The Debian package that cpack makes of the install.
#
#   debian_package_test.sh BUILD_DIR WORK_DIR
#
# Settings from the environment (packaging/linux/tests/CMakeLists.txt):
# ORZU_VERSION, ORZU_LIBDIR, ORZU_BINDIR, ORZU_INCLUDEDIR, ORZU_DATADIR,
# ORZU_MANDIR, ORZU_MAN_PAGE, ORZU_CONFIG_SUFFIX, ORZU_REFERENCE_ORZU,
# CPACK_COMMAND.
#
# Checks the control fields (name, version, maintainer, computed Depends), the
# shlibs file and the ldconfig calls, the exact file list of `dpkg-deb -c` (printed),
# the stripped binaries, the velmoraorzu.pc for /usr, and that the unpacked
# tree answers "casă" as the build tree's `orzu` does.
set -euo pipefail

build="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
unset VELMORAORZU_DB_PATH LD_LIBRARY_PATH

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

major="${ORZU_VERSION%%.*}"
echo "=== cpack -G DEB"
"$CPACK_COMMAND" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb="$work/velmoraorzu_${ORZU_VERSION}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { fail "no $deb"; ls "$work" >&2; exit 1; }

# --- the control fields ------------------------------------------------------------
check_equal "Package" velmoraorzu "$(dpkg-deb -f "$deb" Package)"
check_equal "Version" "$ORZU_VERSION" "$(dpkg-deb -f "$deb" Version)"
check_equal "Maintainer" Velmora "$(dpkg-deb -f "$deb" Maintainer)"
check_equal "Architecture" "$(dpkg --print-architecture)" "$(dpkg-deb -f "$deb" Architecture)"
depends="$(dpkg-deb -f "$deb" Depends)"
check_contains "Depends" "$depends" "libc6 (>="
check_contains "Depends" "$depends" "libstdc++6 (>="
check_contains "Description" "$(dpkg-deb -f "$deb" Description)" "Romanian dictionary"
mkdir "$work/control"
dpkg-deb -e "$deb" "$work/control"
check_equal "shlibs" "libvelmoraorzu $major velmoraorzu (>= $ORZU_VERSION)" \
  "$(cat "$work/control/shlibs" 2>/dev/null)"
check_contains "postinst" "$(cat "$work/control/postinst" 2>/dev/null)" "ldconfig"
check_contains "postrm" "$(cat "$work/control/postrm" 2>/dev/null)" "ldconfig"

# --- the files -------------------------------------------------------------------
echo "=== dpkg-deb -c"
dpkg-deb -c "$deb" | tee "$work/contents.txt"
usr=./usr
expected=(
  "$usr/$ORZU_BINDIR/orzu"
  "$usr/$ORZU_BINDIR/orzu-build"
  "$usr/$ORZU_INCLUDEDIR/velmoraorzu/velmoraorzu.h"
  "$usr/$ORZU_LIBDIR/cmake/VelmoraOrzu/VelmoraOrzuConfig.cmake"
  "$usr/$ORZU_LIBDIR/cmake/VelmoraOrzu/VelmoraOrzuConfigVersion.cmake"
  "$usr/$ORZU_LIBDIR/cmake/VelmoraOrzu/VelmoraOrzuTargets-$ORZU_CONFIG_SUFFIX.cmake"
  "$usr/$ORZU_LIBDIR/cmake/VelmoraOrzu/VelmoraOrzuTargets.cmake"
  "$usr/$ORZU_LIBDIR/libvelmoraorzu.so -> libvelmoraorzu.so.$major"
  "$usr/$ORZU_LIBDIR/libvelmoraorzu.so.$major -> libvelmoraorzu.so.$ORZU_VERSION"
  "$usr/$ORZU_LIBDIR/libvelmoraorzu.so.$ORZU_VERSION"
  "$usr/$ORZU_LIBDIR/pkgconfig/velmoraorzu.pc"
  "$usr/$ORZU_DATADIR/velmoraorzu/orzu"
)
expected+=("$usr/$ORZU_MANDIR/man1/orzu.1")
expected+=("$usr/lib/systemd/system/orzu-serve.service")
# Everything but the folders: the name (and a link's target) after the
# permissions, owner, size, date and time.
check_equal "package contents" "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)" \
  "$(awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' "$work/contents.txt" \
     | LC_ALL=C sort)"

# --- the unpacked tree --------------------------------------------------------------
root="$work/root"
dpkg-deb -x "$deb" "$root"
for binary in "$ORZU_LIBDIR/libvelmoraorzu.so.$ORZU_VERSION" "$ORZU_BINDIR/orzu" \
              "$ORZU_BINDIR/orzu-build"; do
  if readelf -S "$root/usr/$binary" | grep -q -e '\.debug_info' -e '\.symtab'; then
    fail "$binary is not stripped"
  fi
done
check_equal "velmoraorzu.pc" "prefix=/usr|Version: $ORZU_VERSION" \
  "$(grep -e '^prefix=' -e '^Version:' "$root/usr/$ORZU_LIBDIR/pkgconfig/velmoraorzu.pc" | paste -sd '|')"
reference="$("$ORZU_REFERENCE_ORZU" search casă)"
check_equal "unpacked orzu search casă" "$reference" "$("$root/usr/$ORZU_BINDIR/orzu" search casă)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "debian package: all checks passed"

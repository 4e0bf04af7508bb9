#!/usr/bin/env bash
# The two Debian packages that cpack makes of the install: velmoraorzu and
# python3-velmoraorzu.
#
#   debian_package_test.sh BUILD_DIR WORK_DIR
#
# Settings from the environment (packaging/linux/tests/CMakeLists.txt):
# ORZU_VERSION, ORZU_LIBDIR, ORZU_BINDIR, ORZU_INCLUDEDIR, ORZU_DATADIR,
# ORZU_MANDIR, ORZU_MAN_PAGE, ORZU_CONFIG_SUFFIX, ORZU_REFERENCE_ORZU,
# ORZU_PYTHON_DIR, ORZU_PYTHON, ORZU_CONTACT, CPACK_COMMAND.
#
# Checks the control fields (names, version, maintainer, computed Depends),
# the shlibs file and the ldconfig trigger, the changelog's version, the
# exact file lists of `dpkg-deb -c` (printed), the stripped binaries, the
# velmoraorzu.pc for /usr, that the unpacked tree answers "casă" as the build
# tree's `orzu` does, from the command and from the Python module, and that
# the help and the manual name /usr/share/velmoraorzu/orzu. With lintian
# installed, no error and no warning (those by design are overridden).
set -euo pipefail

build="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
unset VELMORAORZU_DB_PATH LD_LIBRARY_PATH

. "$(dirname "$0")/checks.sh"

major="${ORZU_VERSION%%.*}"
echo "=== cpack -G DEB"
"$CPACK_COMMAND" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb="$work/velmoraorzu_${ORZU_VERSION}_$(dpkg --print-architecture).deb"
python_deb="$work/python3-velmoraorzu_${ORZU_VERSION}_all.deb"
for file in "$deb" "$python_deb"; do
  [ -f "$file" ] || { fail "no $file"; ls "$work" >&2; exit 1; }
done

# --- the control fields ------------------------------------------------------------
check_equal "Package" velmoraorzu "$(dpkg-deb -f "$deb" Package)"
check_equal "Version" "$ORZU_VERSION" "$(dpkg-deb -f "$deb" Version)"
check_equal "Maintainer" "$ORZU_CONTACT" "$(dpkg-deb -f "$deb" Maintainer)"
check_equal "Architecture" "$(dpkg --print-architecture)" "$(dpkg-deb -f "$deb" Architecture)"
depends="$(dpkg-deb -f "$deb" Depends)"
check_contains "Depends" "$depends" "libc6 (>="
check_contains "Depends" "$depends" "libstdc++6 (>="
check_contains "Description" "$(dpkg-deb -f "$deb" Description)" "Romanian dictionary"
mkdir "$work/control"
dpkg-deb -e "$deb" "$work/control"
check_equal "shlibs" "libvelmoraorzu $major velmoraorzu (>= $ORZU_VERSION)" \
  "$(cat "$work/control/shlibs" 2>/dev/null)"
check_equal "triggers" "activate-noawait ldconfig" "$(cat "$work/control/triggers" 2>/dev/null)"
check_equal "python3-velmoraorzu Depends" "python3, velmoraorzu (= $ORZU_VERSION)" \
  "$(dpkg-deb -f "$python_deb" Depends)"
check_equal "python3-velmoraorzu Architecture" all "$(dpkg-deb -f "$python_deb" Architecture)"

# --- the files -------------------------------------------------------------------
echo "=== dpkg-deb -c"
dpkg-deb -c "$deb" | tee "$work/contents.txt"
dpkg-deb -c "$python_deb" | tee "$work/python-contents.txt"
usr=./usr
expected=(
  "$usr/$ORZU_BINDIR/orzu"
  "$usr/$ORZU_BINDIR/orzu-build"
  "$usr/$ORZU_INCLUDEDIR/velmoraorzu/velmoraorzu.h"
  "$usr/$ORZU_INCLUDEDIR/velmoraorzu/velmoraorzu_version.h"
  "$usr/$ORZU_LIBDIR/cmake/VelmoraOrzu/VelmoraOrzuConfig.cmake"
  "$usr/$ORZU_LIBDIR/cmake/VelmoraOrzu/VelmoraOrzuConfigVersion.cmake"
  "$usr/$ORZU_LIBDIR/cmake/VelmoraOrzu/VelmoraOrzuTargets-$ORZU_CONFIG_SUFFIX.cmake"
  "$usr/$ORZU_LIBDIR/cmake/VelmoraOrzu/VelmoraOrzuTargets.cmake"
  "$usr/$ORZU_LIBDIR/libvelmoraorzu.so -> libvelmoraorzu.so.$major"
  "$usr/$ORZU_LIBDIR/libvelmoraorzu.so.$major -> libvelmoraorzu.so.$ORZU_VERSION"
  "$usr/$ORZU_LIBDIR/libvelmoraorzu.so.$ORZU_VERSION"
  "$usr/$ORZU_LIBDIR/pkgconfig/velmoraorzu.pc"
  "$usr/$ORZU_DATADIR/velmoraorzu/orzu"
  "$usr/$ORZU_DATADIR/doc/velmoraorzu/changelog.gz"
  "$usr/$ORZU_DATADIR/doc/velmoraorzu/copyright"
  "$usr/$ORZU_DATADIR/lintian/overrides/velmoraorzu"
  "$usr/$ORZU_MANDIR/man1/orzu.1.gz"
  "$usr/$ORZU_MANDIR/man1/orzu-build.1.gz"
)
python_expected=(
  "$usr/$ORZU_PYTHON_DIR/velmoraorzu/__init__.py"
  "$usr/$ORZU_PYTHON_DIR/velmoraorzu/_library.py"
  "$usr/$ORZU_PYTHON_DIR/velmoraorzu/_location.py"
  "$usr/$ORZU_DATADIR/doc/python3-velmoraorzu/changelog.gz"
  "$usr/$ORZU_DATADIR/doc/python3-velmoraorzu/copyright"
)
expected+=("$usr/lib/systemd/system/orzu-serve.service")
# Everything but the folders: the name (and a link's target) after the
# permissions, owner, size, date and time.
listed() {
  awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' "$1" | LC_ALL=C sort
}
check_equal "package contents" "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)" \
  "$(listed "$work/contents.txt")"
check_equal "python3-velmoraorzu contents" "$(printf '%s\n' "${python_expected[@]}" | LC_ALL=C sort)" \
  "$(listed "$work/python-contents.txt")"

# --- the unpacked tree --------------------------------------------------------------
root="$work/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$python_deb" "$root"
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
check_equal "changelog version" "$ORZU_VERSION" \
  "$(dpkg-parsechangelog -l "$root/usr/$ORZU_DATADIR/doc/velmoraorzu/changelog.gz" -S Version)"
# The module from its installed folder, on the interpreter's path as
# dist-packages is on Debian's python3: it loads the unpacked library through
# its _location.py, and that library the unpacked dictionary.
site="$root/usr/$ORZU_PYTHON_DIR"
python_answer="$(cd "$work" && env -u PYTHONPATH -u VELMORAORZU_LIBRARY "$ORZU_PYTHON" -c '
import sys
sys.path.insert(0, sys.argv[1])
import velmoraorzu, velmoraorzu._library
print(velmoraorzu._library.library()._name)
print(velmoraorzu.Orzu().search(sys.argv[2]).text)' "$site" casă)"
check_equal "the unpacked module loads the unpacked library" \
  "$root/usr/$ORZU_LIBDIR/libvelmoraorzu.so.$major" "${python_answer%%$'\n'*}"
check_equal "unpacked module search casă" "$reference" "${python_answer#*$'\n'}"
# Where an installed orzu finds its dictionary, as its help and manual say.
check_contains "orzu --help" "$("$root/usr/$ORZU_BINDIR/orzu" --help)" /usr/share/velmoraorzu/orzu
check_contains "man orzu" "$(zcat "$root/usr/$ORZU_MANDIR/man1/orzu.1.gz")" /usr/share/velmoraorzu/orzu

# --- lintian ------------------------------------------------------------------------
# No error and no warning: those the package has by design are overridden,
# each with its reason (packaging/linux/debian/lintian-overrides.in), and the
# overrides must all be used.
if command -v lintian >/dev/null; then
  echo "=== lintian"
  lintian --display-info --show-overrides "$deb" "$python_deb" 2>&1 | grep -v 'running with root privileges' |
    tee "$work/lintian.txt" || true
  check_equal "lintian errors and warnings" "" "$(grep -E '^[EW]: ' "$work/lintian.txt" || true)"
  check_equal "unused lintian overrides" "" "$(grep 'unused-override' "$work/lintian.txt" || true)"
else
  echo "lintian is not installed: the packages are not checked with it (scripts/setup.sh installs it)"
fi

exit_on_failures
echo "debian package: all checks passed"

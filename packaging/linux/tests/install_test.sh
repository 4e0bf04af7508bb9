#!/usr/bin/env bash
# The Linux install, staged and used as its users use it.
#
#   install_test.sh BUILD_DIR WORK_DIR
#
# The settings of the build under test come from the environment (see
# packaging/linux/tests/CMakeLists.txt): ORZU_VERSION, ORZU_PREFIX,
# ORZU_LIBDIR, ORZU_BINDIR, ORZU_INCLUDEDIR, ORZU_DATADIR, ORZU_MANDIR, ORZU_PYTHON_DIR,
# ORZU_MAN_PAGE, ORZU_REFERENCE_ORZU (the build tree's `orzu`), ORZU_CC,
# CMAKE_COMMAND, CMAKE_GENERATOR, ORZU_TESTS_DIR.
#
# 1. DESTDIR=WORK_DIR/stage cmake --install: the exact list of files, the
#    SONAME and its links, no static library, one header folder.
# 2. The installed `orzu` loads the installed library (RUNPATH) and answers
#    "casă" as the build tree's `orzu` does, with no environment variable.
# 3. A C program built through pkg-config, and the same program built by a
#    CMake project through find_package(VelmoraOrzu), give that answer too.
# 4. The dictionary's order: the variable, then a file beside the library,
#    then the installed one; with none, the answer names the file beside the
#    library. The installed orzu-build writes the other dictionary.
# 5. The same build installed with --prefix elsewhere: its velmoraorzu.pc
#    names that prefix, its `orzu` answers, and so does a pkg-config program
#    linked with an rpath to the .pc's libdir.
# 6. One version in the SONAME, the .pc, the package's version file,
#    velmoraorzu_version() and `orzu --version`.
set -euo pipefail

build="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
unset VELMORAORZU_DB_PATH LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH

. "$(dirname "$0")/checks.sh"

major="${ORZU_VERSION%%.*}"
stage="$work/stage"
root="$stage$ORZU_PREFIX"
lib="$root/$ORZU_LIBDIR"
library="$lib/libvelmoraorzu.so.$ORZU_VERSION"

echo "=== install into $stage"
DESTDIR="$stage" "$CMAKE_COMMAND" --install "$build" >"$work/install.log"

# --- 1. the files -----------------------------------------------------------
expected_files=(
  "$ORZU_BINDIR/orzu"
  "$ORZU_BINDIR/orzu-build"
  "$ORZU_INCLUDEDIR/velmoraorzu/velmoraorzu.h"
  "$ORZU_INCLUDEDIR/velmoraorzu/velmoraorzu_version.h"
  "$ORZU_LIBDIR/cmake/VelmoraOrzu/VelmoraOrzuConfig.cmake"
  "$ORZU_LIBDIR/cmake/VelmoraOrzu/VelmoraOrzuConfigVersion.cmake"
  "$ORZU_LIBDIR/cmake/VelmoraOrzu/VelmoraOrzuTargets-relwithdebinfo.cmake"
  "$ORZU_LIBDIR/cmake/VelmoraOrzu/VelmoraOrzuTargets.cmake"
  "$ORZU_LIBDIR/libvelmoraorzu.so"
  "$ORZU_LIBDIR/libvelmoraorzu.so.$major"
  "$ORZU_LIBDIR/libvelmoraorzu.so.$ORZU_VERSION"
  "$ORZU_LIBDIR/pkgconfig/velmoraorzu.pc"
  "$ORZU_DATADIR/velmoraorzu/orzu"
  "$ORZU_DATADIR/doc/velmoraorzu/changelog.gz"
  "$ORZU_DATADIR/doc/velmoraorzu/copyright"
  "$ORZU_DATADIR/lintian/overrides/velmoraorzu"
  "$ORZU_DATADIR/doc/python3-velmoraorzu/changelog.gz"
  "$ORZU_DATADIR/doc/python3-velmoraorzu/copyright"
  "$ORZU_MANDIR/man1/orzu.1.gz"
  "$ORZU_MANDIR/man1/orzu-build.1.gz"
  "$ORZU_PYTHON_DIR/velmoraorzu/__init__.py"
  "$ORZU_PYTHON_DIR/velmoraorzu/_library.py"
  "$ORZU_PYTHON_DIR/velmoraorzu/_location.py"
)
expected_files+=("lib/systemd/system/orzu-serve.service")
check_equal "installed files" "$(printf '%s\n' "${expected_files[@]}" | LC_ALL=C sort)" \
  "$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)"
[ -f "$library" ] && [ ! -L "$library" ] || fail "$library is not a file"
check_equal "libvelmoraorzu.so.$major" "libvelmoraorzu.so.$ORZU_VERSION" \
  "$(readlink "$lib/libvelmoraorzu.so.$major")"
check_equal "libvelmoraorzu.so" "libvelmoraorzu.so.$major" "$(readlink "$lib/libvelmoraorzu.so")"
check_equal "SONAME" "libvelmoraorzu.so.$major" \
  "$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')"
# The library exports its C interface alone, and needs no library of ours.
check_equal "needed libraries" "" \
  "$(readelf -d "$library" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | grep -v \
     -e '^libc\.so' -e '^libm\.so' -e '^libstdc++\.so' -e '^libgcc_s\.so' -e '^ld-linux' || true)"
check_equal "exported symbols" "" \
  "$(nm -D --defined-only "$library" | awk '$2 ~ /^[TDBRW]$/ {print $3}' \
     | grep -v -e '^velmoraorzu_' -e '^VELMORAORZU' || true)"

# --- 2. the installed orzu ---------------------------------------------------
reference="$("$ORZU_REFERENCE_ORZU" search casă)"
[ -n "$reference" ] || fail "the build tree's orzu gave no answer"
case "$reference" in *Nu\ s-a\ putut*) fail "the build tree's orzu has no dictionary" ;; esac
orzu="$root/$ORZU_BINDIR/orzu"
check_equal "orzu loads the installed library" "$(readlink -f "$library")" "$(loaded_library "$orzu")"
check_equal "installed orzu search casă" "$reference" "$("$orzu" search casă)"
"$root/$ORZU_BINDIR/orzu-build" --help >/dev/null || fail "installed orzu-build --help"
# The command's own version: the version of the package, like the SONAME's
# and the .pc's.
check_equal "installed orzu --version" "orzu $ORZU_VERSION" "$("$orzu" --version)"

# --- 3. two C programs --------------------------------------------------------
echo "=== a C program through pkg-config"
export PKG_CONFIG_LIBDIR="$lib/pkgconfig" PKG_CONFIG_SYSROOT_DIR="$stage"
check_equal "pkg-config --modversion" "$ORZU_VERSION" "$(pkg-config --modversion velmoraorzu)"
# shellcheck disable=SC2046  # the flags are words
"$ORZU_CC" -std=c99 -Wall -Wextra -Wpedantic -Werror "$ORZU_TESTS_DIR/consumer/consumer.c" \
  $(pkg-config --cflags --libs velmoraorzu) -o "$work/consumer-pkg-config"
unset PKG_CONFIG_LIBDIR PKG_CONFIG_SYSROOT_DIR
check_equal "pkg-config program loads the installed library" "$(readlink -f "$library")" \
  "$(LD_LIBRARY_PATH="$lib" loaded_library "$work/consumer-pkg-config")"
check_equal "pkg-config program search casă" "$reference" \
  "$(LD_LIBRARY_PATH="$lib" "$work/consumer-pkg-config" casă)"

echo "=== the same program through find_package(VelmoraOrzu)"
"$CMAKE_COMMAND" -S "$ORZU_TESTS_DIR/consumer" -B "$work/consumer-cmake" -G "$CMAKE_GENERATOR" \
  -DCMAKE_C_COMPILER="$ORZU_CC" -DCMAKE_PREFIX_PATH="$root" -DEXPECTED_VERSION="$ORZU_VERSION" \
  >"$work/consumer-cmake.log"
"$CMAKE_COMMAND" --build "$work/consumer-cmake" >>"$work/consumer-cmake.log"
check_equal "VelmoraOrzu_DIR" "$lib/cmake/VelmoraOrzu" \
  "$(sed -n 's/^VelmoraOrzu_DIR:PATH=//p' "$work/consumer-cmake/CMakeCache.txt")"
consumer="$work/consumer-cmake/consumer"
check_equal "find_package program loads the installed library" "$(readlink -f "$library")" \
  "$(loaded_library "$consumer")"
check_equal "find_package program search casă" "$reference" "$("$consumer" casă)"

# --- 4. the dictionary's order -------------------------------------------------
echo "=== where the installed library finds its dictionary"
own="$work/own.orzu"
"$root/$ORZU_BINDIR/orzu-build" --quiet --output "$own" "$ORZU_TESTS_DIR/own_dictionary.orzu.txt"
own_answer="$(VELMORAORZU_DB_PATH="$own" "$orzu" search casă)"
case "$own_answer" in
  *"Casa din dic"*"Dicţionarul propriu al testului"*) ;;
  *) fail "VELMORAORZU_DB_PATH: not the named dictionary: $own_answer" ;;
esac
cp "$own" "$lib/orzu"
check_equal "a file beside the library comes before the installed one" "$own_answer" \
  "$("$orzu" search casă)"
rm "$lib/orzu"
installed_dictionary="$root/$ORZU_DATADIR/velmoraorzu/orzu"
mv "$installed_dictionary" "$work/moved.orzu"
check_equal "no dictionary: the answer names the file beside the library" \
  "Nu s-a putut deschide baza de date: $(readlink -f "$lib")/orzu" "$("$orzu" search casă || true)"
mv "$work/moved.orzu" "$installed_dictionary"
check_equal "the installed dictionary again" "$reference" "$("$consumer" casă)"

# --- 5. another prefix ------------------------------------------------------------
echo "=== install with --prefix"
relocated="$work/relocated"
"$CMAKE_COMMAND" --install "$build" --prefix "$relocated" >"$work/install-prefix.log"
check_equal "velmoraorzu.pc prefix" "prefix=$relocated" \
  "$(grep '^prefix=' "$relocated/$ORZU_LIBDIR/pkgconfig/velmoraorzu.pc")"
check_equal "relocated orzu search casă" "$reference" "$("$relocated/$ORZU_BINDIR/orzu" search casă)"
# A pkg-config program of a prefix the loader does not search starts when it
# is linked with an rpath to the .pc's libdir (the README's recipe; the other
# is LD_LIBRARY_PATH).
export PKG_CONFIG_PATH="$relocated/$ORZU_LIBDIR/pkgconfig"
# shellcheck disable=SC2046  # the flags are words
"$ORZU_CC" -std=c99 "$ORZU_TESTS_DIR/consumer/consumer.c" $(pkg-config --cflags --libs velmoraorzu) \
  -Wl,-rpath,"$(pkg-config --variable=libdir velmoraorzu)" -o "$work/consumer-rpath"
unset PKG_CONFIG_PATH
check_equal "rpath program search casă" "$reference" "$("$work/consumer-rpath" casă)"

# --- 6. one version ---------------------------------------------------------------
check_equal "velmoraorzu.pc of the staged install" \
  "prefix=$ORZU_PREFIX|Version: $ORZU_VERSION" \
  "$(grep -e '^prefix=' -e '^Version:' "$lib/pkgconfig/velmoraorzu.pc" | paste -sd '|')"
# What the library says at run time.
"$ORZU_CC" -std=c99 -Wall -Wextra -Wpedantic -Werror "$ORZU_TESTS_DIR/consumer/version.c" \
  -I"$root/$ORZU_INCLUDEDIR" -L"$lib" -lvelmoraorzu -o "$work/version"
check_equal "velmoraorzu_version()" "$ORZU_VERSION" "$(LD_LIBRARY_PATH="$lib" "$work/version")"

exit_on_failures
echo "install: all checks passed"

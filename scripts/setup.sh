#!/usr/bin/env bash
# Installs what building and testing Velmora ORZU needs on Debian 12, and
# nothing that is already there. Run as root (or with sudo available).
#
#   scripts/setup.sh linux   compilers and libraries for the native build, its
#                            sanitizer builds and the fuzz targets (clang with
#                            libFuzzer)
#   scripts/setup.sh all     also MinGW-w64 and Wine (32- and 64-bit) for the
#                            Windows builds and their tests, wixl and
#                            msitools for the Windows Installer package, the
#                            word lists of the realistic-dictionary generator,
#                            and the thesaurus of the real dictionary
#                            (tools/thesaurus)
#
# The SQLite amalgamation is fetched by the build itself (once, hash-checked,
# cached in ~/.cache/velmora-orzu).
set -euo pipefail

profile="${1:-all}"

linux_packages=(cmake ninja-build g++ make git ca-certificates xz-utils
                googletest libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
                pkgconf dpkg-dev file nlohmann-json3-dev python3 clang libclang-rt-14-dev
                lintian python3-venv)
windows_packages=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64
                  binutils-mingw-w64-i686 wine wine64 wine32:i386 wixl msitools osslsigncode)
# The thesaurus dictionary: mythes-ro, hunspell-ro with unmunch, and the
# analyser and Romanian-Spanish dictionary of apertium-es-ro, listed with
# lt-print (in lttoolbox-dev; lttoolbox has lt-proc).
dictionary_packages=(hunspell-ro hunspell-tools mythes-ro apertium-es-ro lttoolbox lttoolbox-dev)

case "$profile" in
  linux) wanted=("${linux_packages[@]}") ;;
  all) wanted=("${linux_packages[@]}" "${windows_packages[@]}" "${dictionary_packages[@]}") ;;
  *) echo "usage: $0 [linux|all]" >&2; exit 2 ;;
esac

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
# npm fetches the SQLite amalgamation. A machine may have Node.js and npm from
# elsewhere; Debian's npm package is only wanted where there is none.
command -v npm >/dev/null || wanted+=(npm)
for package in "${wanted[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
  [ "$status" = "install ok installed" ] || missing+=("$package")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  for package in "${missing[@]}"; do
    if [[ "$package" == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
      as_root dpkg --add-architecture i386
    fi
  done
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

command -v npm >/dev/null || { echo "setup: npm is missing after install" >&2; exit 1; }
echo "setup: ready ($profile)"

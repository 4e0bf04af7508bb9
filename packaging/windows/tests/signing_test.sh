#!/bin/sh
# Authenticode signing of the package, with a throw-away certificate.
#
#   signing_test.sh WORK_DIR CMAKE MAKE_MSI OSSLSIGNCODE MSIEXTRACT UNSIGNED_MSI
#                   MAKE_MSI_SETTINGS...
#
# Makes a self-signed code-signing certificate and its key (openssl), builds
# the package with them through make_msi.cmake as the build does when
# ORZU_SIGNING_CERTIFICATE and ORZU_SIGNING_KEY are given, and checks with
# `osslsigncode verify`, trusting that certificate alone: the package's own
# signature and those of both DLLs inside it (extracted with msiextract).
# The build's own package, made without a certificate, must carry none.
set -eu

work=$1 cmake=$2 make_msi=$3 osslsigncode=$4 msiextract=$5 unsigned_msi=$6
shift 6
rm -rf "$work"
mkdir -p "$work"
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velmora ORZU throw-away signing" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/certificate.pem" \
  2>"$work/openssl.log" || { cat "$work/openssl.log" >&2; exit 1; }

signed="$work/VelmoraOrzu-signed-x64.msi"
"$cmake" "$@" -DOSSLSIGNCODE="$osslsigncode" -DSIGNING_CERTIFICATE="$work/certificate.pem" \
  -DSIGNING_KEY="$work/key.pem" -DOUTPUT="$signed" -P "$make_msi" >"$work/make_msi.log" 2>&1 || {
  cat "$work/make_msi.log" >&2
  exit 1
}

verify() {  # FILE: signed by the throw-away certificate
  "$osslsigncode" verify -CAfile "$work/certificate.pem" -in "$1" >"$work/verify.log" 2>&1 &&
    grep -q '^Signature verification: ok' "$work/verify.log"
}
verify "$signed" || { cat "$work/verify.log" >&2; fail "the package's signature"; }
"$msiextract" -C "$work/extracted" "$signed" >/dev/null
find "$work/extracted" -name VelmoraOrzuCom.dll | sort >"$work/dlls.txt"
[ "$(grep -c . "$work/dlls.txt")" -eq 2 ] || fail "not two DLLs in the package: $(cat "$work/dlls.txt")"
while IFS= read -r dll; do
  verify "$dll" || { cat "$work/verify.log" >&2; fail "the signature of $dll"; }
done <"$work/dlls.txt"
if "$osslsigncode" verify -CAfile "$work/certificate.pem" -in "$unsigned_msi" >/dev/null 2>&1; then
  fail "the package built without a certificate is signed"
fi

[ "$failed" -eq 0 ] || exit 1
echo "signing: the package and both DLLs verify"

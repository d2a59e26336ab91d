#!/bin/sh
# Signs the Windows edition's files with Authenticode (osslsigncode, SHA-256) when the build is
# given a certificate; without one it leaves them as they are.
#   VANTORI_SIGN_PFX        the publisher's certificate and key (PKCS#12 file)
#   VANTORI_SIGN_PASSWORD   its password
#   VANTORI_SIGN_TIMESTAMP  a timestamp server (RFC 3161) to countersign with; none when unset
# usage: windows-sign.sh FILE...               sign each file in place
#        windows-sign.sh --folder DIR          sign every .exe and .dll under DIR
#        windows-sign.sh --uninstaller FILE KEPT   NSIS's uninstaller, signed, kept as KEPT for the
#                                                installer to pack
set -eu

sign() {
  [ -n "${VANTORI_SIGN_PFX:-}" ] || return 0
  out="$1.signed"
  pass=$(mktemp)
  trap 'rm -f "$pass"' EXIT
  printf '%s' "${VANTORI_SIGN_PASSWORD:-}" >"$pass"
  set -- -pkcs12 "$VANTORI_SIGN_PFX" -readpass "$pass" -h sha256 -n "Vantori" \
    -i "https://vantori.fr/" -in "$1" -out "$out"
  [ -n "${VANTORI_SIGN_TIMESTAMP:-}" ] && set -- "$@" -ts "$VANTORI_SIGN_TIMESTAMP"
  osslsigncode sign "$@" >/dev/null || { rm -f "$out" "$pass"; echo "signature refusée : $1" >&2; exit 1; }
  in=${out%.signed}
  mv -f "$out" "$in"
  rm -f "$pass"
}

case "${1:-}" in
  --folder)
    find "$2" -type f \( -name '*.exe' -o -name '*.dll' \) | sort | while read -r f; do sign "$f"; done
    ;;
  --uninstaller)
    sign "$2"
    cp "$2" "$3"
    ;;
  *)
    for f in "$@"; do sign "$f"; done
    ;;
esac

#!/usr/bin/env bash
# The Windows edition signed as a publisher signs it: a throw-away code-signing certificate made
# with openssl, the build's own signing steps (packaging/windows-sign.sh, the installer's
# !uninstfinalize and !finalize) run with it on a copy of the program's folder, its installer and
# its MSI, then every signature checked with osslsigncode verify: vantori.exe, each DLL, the
# installer, the uninstaller it installs (under Wine) and the MSI. Also checks SHA256SUMS.
# usage: signing.sh SOURCE_DIR BUILD_DIR   (run by ctest in scripts/windows.sh's Wine prefix)
set -euo pipefail
src=$1 build=$2
: "${WINEPREFIX:?WINEPREFIX is not set: run the Windows tests with scripts/windows.sh test}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "ÉCHEC : $*" >&2; exit 1; }

# The artefacts the build wrote are those SHA256SUMS names.
(cd "$build" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS ne correspond pas aux fichiers"
[ "$(wc -l <"$build/SHA256SUMS")" -eq 3 ] || fail "SHA256SUMS ne nomme pas le zip, l'installateur et le MSI"

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Vantori essai de signature" \
  -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/essai.pfx" \
  -passout pass:mot-de-passe
export VANTORI_SIGN_PFX="$work/essai.pfx" VANTORI_SIGN_PASSWORD=mot-de-passe
unset VANTORI_SIGN_TIMESTAMP

verify() {
  osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.txt" 2>&1 ||
    { cat "$work/verify.txt" >&2; fail "signature de $1"; }
  grep -q "^Succeeded" "$work/verify.txt" || fail "vérification de $1"
  grep -Eq "^Message digest algorithm *: SHA256" "$work/verify.txt" ||
    fail "$1 n'est pas signé en SHA-256"
}

# The program's folder, signed file by file.
cp -r "$build/packaging/Vantori" "$work/Vantori"
"$src/packaging/windows-sign.sh" --folder "$work/Vantori"
count=0
while read -r f; do verify "$f"; count=$((count + 1)); done \
  < <(find "$work/Vantori" -type f \( -name '*.exe' -o -name '*.dll' \))
[ "$count" -ge 8 ] || fail "$count fichiers signés seulement"

# The installer from the build's own script, its uninstaller signed before it is packed.
sed -e "s|$build/vantori-[^\"]*-setup.exe|$work/setup.exe|" \
  -e "s|$build/packaging/Vantori|$work/Vantori|g" \
  -e "s|$build/packaging/uninstall|$work/uninstall|g" \
  "$build/packaging/vantori.nsi" >"$work/vantori.nsi"
makensis -V1 -INPUTCHARSET UTF8 -DUNINSTALLER "$work/vantori.nsi" >/dev/null
verify "$work/uninstall.exe"
makensis -V1 -INPUTCHARSET UTF8 "$work/vantori.nsi" >/dev/null
verify "$work/setup.exe"
wine=/usr/lib/wine/wine64
"$wine" "$work/setup.exe" /S '/D=C:\Vantori-signe' || fail "installation signée"
installed="$WINEPREFIX/drive_c/Vantori-signe"
verify "$installed/uninstall.exe"
verify "$installed/vantori.exe"
"$wine" "$installed/uninstall.exe" /S "_?=C:\\Vantori-signe" || fail "désinstallation"
rm -rf "$installed"

# The MSI from the build's own source, beside the signed folder.
mkdir "$work/msi"
cp "$build/packaging/msi/vantori.installed" "$src/app/icons/vantori.ico" "$work/msi/"
sed -e 's|SourceFile="[^"]*vantori.ico"|SourceFile="vantori.ico"|' \
  "$build/packaging/msi/vantori.wxs" >"$work/msi/vantori.wxs"
wixl -a x64 -o "$work/vantori.msi" "$work/msi/vantori.wxs"
"$src/packaging/windows-sign.sh" "$work/vantori.msi"
verify "$work/vantori.msi"

# A file changed after signing no longer verifies.
printf 'x' >>"$work/Vantori/vantori.exe"
if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/Vantori/vantori.exe" >/dev/null 2>&1; then
  fail "un fichier modifié après sa signature est accepté"
fi
echo "signatures vérifiées : $count fichiers du programme, installateur, désinstallateur, MSI"

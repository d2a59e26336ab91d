#!/usr/bin/env bash
# Puts the sources of a Debian source package where the "windows" preset looks for them,
# build-windows/<package> (Debian's patches applied), and prints that path. usage:
# windows-source.sh PACKAGE. The Windows build compiles from them what Debian packages for
# Linux only: minizip (contrib/minizip of zlib, against Debian's zlib for mingw-w64) and Expat.
# They are fetched once through a source list of our own, as build-qt-windows.sh fetches Qt;
# no binary is fetched.
set -euo pipefail
package="${1:?usage: windows-source.sh PACKAGE}"
top=$(cd "$(dirname "$0")/.." && pwd)
dest="$top/build-windows/$package"
if [ -f "$dest/debian/changelog" ]; then
  echo "$dest"
  exit 0
fi
work="$top/build-windows/$package-source"
rm -rf "$work" "$dest"
mkdir -p "$work/apt/lists/partial" "$work/apt/parts" && : >"$work/apt/src.list"
{ cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed 's/^Types: deb$/Types: deb-src/'
  grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' || true; } \
  >"$work/apt/parts/src.sources"
apt_opts=(-o Dir::Etc::sourcelist="$work/apt/src.list" -o Dir::Etc::sourceparts="$work/apt/parts"
          -o Dir::State::Lists="$work/apt/lists")
apt-get update "${apt_opts[@]}" >/dev/null
(cd "$work" && apt-get source --download-only "${apt_opts[@]}" "$package" >/dev/null 2>&1)
dsc=$(ls "$work/${package}"_*.dsc | head -n1)
# dpkg-source unpacks the upstream sources and applies Debian's patches; the tree is moved in
# place whole once unpacked, so that a run stopped half-way leaves no partial tree behind.
(cd "$work" && dpkg-source --no-check -x "$dsc" tree >/dev/null)
mv "$work/tree" "$dest"
rm -rf "$work"
echo "$dest"

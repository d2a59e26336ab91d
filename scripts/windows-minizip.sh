#!/usr/bin/env bash
# Puts the minizip sources of the Windows build where the "windows" preset looks for them,
# build-windows/minizip (unzip.c, ioapi.c and their headers), and prints that path. They come
# from Debian's own zlib source package (contrib/minizip, Debian's patches applied), fetched
# once through a source list of our own, as build-qt-windows.sh fetches Qt: the Windows build
# compiles them against Debian's zlib for mingw-w64 (libz-mingw-w64-dev); no binary is fetched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dest="$top/build-windows/minizip"
if [ -f "$dest/unzip.c" ] && [ -f "$dest/ioapi.c" ]; then
  echo "$dest"
  exit 0
fi
work="$top/build-windows/minizip-source"
rm -rf "$work" "$dest.part"
mkdir -p "$work/apt/lists/partial" "$work/apt/parts" && : >"$work/apt/src.list"
{ cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed 's/^Types: deb$/Types: deb-src/'
  grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' || true; } \
  >"$work/apt/parts/src.sources"
apt_opts=(-o Dir::Etc::sourcelist="$work/apt/src.list" -o Dir::Etc::sourceparts="$work/apt/parts"
          -o Dir::State::Lists="$work/apt/lists")
apt-get update "${apt_opts[@]}" >/dev/null
(cd "$work" && apt-get source --download-only "${apt_opts[@]}" zlib >/dev/null 2>&1)
dsc=$(ls "$work"/zlib_*.dsc | head -n1)
# dpkg-source unpacks the upstream sources and applies Debian's patches.
(cd "$work" && dpkg-source --no-check -x "$dsc" zlib >/dev/null)
mkdir -p "$dest.part"
cp "$work/zlib/contrib/minizip/"{unzip.c,unzip.h,ioapi.c,ioapi.h,crypt.h} "$dest.part/"
cp "$work/zlib/LICENSE" "$dest.part/LICENSE" 2>/dev/null || cp "$work/zlib/README" "$dest.part/README"
mv "$dest.part" "$dest"
rm -rf "$work"
echo "$dest"

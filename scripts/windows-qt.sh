#!/usr/bin/env bash
# Puts Qt 6.4.2 for 64-bit Windows (mingw-w64) where the "windows" preset looks for it,
# build-windows/qt6-mingw, and prints that path. Qt comes from, in this order:
#   1. a folder the user names (argument, or VANTORI_QT_WINDOWS): linked, never copied;
#   2. the archive qt-6.4.2-mingw64.tar.xz (VANTORI_QT_ARCHIVE, else ../shared/windows/ beside
#      the clone), unpacked once;
#   3. a build from Debian's own qt6-base source package (scripts/build-qt-windows.sh: about
#      25 minutes on 8 cores, 3 GB of disk), packed as that archive in build-windows/qt-build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dest="$top/build-windows/qt6-mingw"
named="${1:-${VANTORI_QT_WINDOWS:-}}"
archive="${VANTORI_QT_ARCHIVE:-$top/../shared/windows/qt-6.4.2-mingw64.tar.xz}"
mkdir -p "$top/build-windows"

if [ -n "$named" ]; then
  named=$(cd "$named" && pwd)
  [ -f "$named/lib/cmake/Qt6/qt.toolchain.cmake" ] || {
    echo "$named : ce dossier ne contient pas Qt pour Windows (lib/cmake/Qt6/qt.toolchain.cmake)" >&2
    exit 1
  }
  rm -rf "$dest"
  ln -s "$named" "$dest"
elif [ -f "$dest/lib/cmake/Qt6/qt.toolchain.cmake" ] && [ ! -L "$dest" ]; then
  : # unpacked by an earlier run
else
  if [ ! -f "$archive" ]; then
    echo "Qt pour Windows introuvable ($archive) : construction depuis les sources Debian (~25 min)" >&2
    "$top/scripts/build-qt-windows.sh" "$top/build-windows/qt-build" >&2
    archive="$top/build-windows/qt-build/qt-6.4.2-mingw64.tar.xz"
  fi
  rm -rf "$dest" "$dest.part"
  mkdir -p "$dest.part"
  tar -C "$dest.part" -xJf "$archive"
  mv "$dest.part/qt6-mingw" "$dest"
  rmdir "$dest.part"
fi
echo "$dest"

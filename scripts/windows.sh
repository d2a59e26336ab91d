#!/usr/bin/env bash
# The Windows edition, cross-built here: vantori.exe and its folder, the portable zip and the
# installer (build-windows/vantori-<version>-windows.zip and -setup.exe), then its tests under
# Wine. usage: windows.sh [build|test]   (both when none is named; test builds what is missing)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
step="${1:-all}"
"$top/scripts/deps.sh" windows
"$top/scripts/windows-qt.sh" >/dev/null
"$top/scripts/windows-source.sh" zlib >/dev/null
"$top/scripts/windows-source.sh" expat >/dev/null
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

cd "$top"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
[ "$step" = build ] && exit 0

# Wine runs in a prefix of its own, made for this run, with an X display of its own (Wine makes
# windows even for Qt's offscreen platform); both end with the run.
work=$(mktemp -d "$top/build-windows/wine.XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb=
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb n'a pas démarré" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
# Wine sees only its own fonts, as a Windows sees none of the build machine's: the Windows
# edition must bring the fonts it uses (the DejaVu Sans of its PDF), and its test can tell.
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' \
  "$work/fontcache" >"$work/fonts.conf"
export FONTCONFIG_FILE="$work/fonts.conf"
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
# Wine hands a Windows program no QT_* variable of the Unix environment: the tests' own are set
# in the prefix's user environment instead (offscreen, with the DejaVu fonts the Linux runs use).
# VANTORI_THROWAWAY_PREFIX tells the installer's test it may install into this prefix's profile
# and delete its settings: it refuses to run anywhere else.
for setting in 'QT_QPA_PLATFORM offscreen' 'QT_QPA_FONTDIR Z:\usr\share\fonts\truetype\dejavu' \
               'VANTORI_THROWAWAY_PREFIX 1'; do
  set -- $setting
  /usr/lib/wine/wine64 reg add 'HKCU\Environment' /v "$1" /d "$2" /f >/dev/null 2>&1
done
# The ANSI code page, in which the program's settings file is written, is Windows-1252 as on a
# French Windows: Wine derives it from the locale (en-US or fr-FR alike give 1252); it is named
# here too, and the Windows edition's test checks it (GetACP) before its non-ANSI names.
/usr/lib/wine/wine64 reg add 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP /d 1252 /f \
  >/dev/null 2>&1
# Under Wine the tests mostly wait (process starts, the server, their timers): twice as many
# at once as there are cores.
ctest --preset windows -j"$((2 * jobs))"

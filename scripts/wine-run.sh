#!/usr/bin/env bash
# Runs a Windows executable of the build under Wine: the test runner (CMake's emulator) of the
# "windows" preset. scripts/windows.sh gives it its WINEPREFIX and the X display Wine needs.
set -uo pipefail
: "${WINEPREFIX:?WINEPREFIX is not set: run the Windows tests with scripts/windows.sh test}"
: "${DISPLAY:?DISPLAY is not set: Wine needs an X display (scripts/windows.sh test starts one)}"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=/usr/lib/wine/wine64
exe=$1
# The DLLs lie beside the build's executables: a copy of one made elsewhere (a test's helper
# copied into a folder of its own) finds them through the PATH. Qt's offscreen platform takes
# its fonts from the build machine's DejaVu, as on Linux.
build=$(cd "$(dirname "$exe")" && pwd)
export WINEPATH="Z:${build//\//\\}"
export QT_QPA_FONTDIR="${QT_QPA_FONTDIR:-Z:\\usr\\share\\fonts\\truetype\\dejavu}"
shift
case "$(basename "$exe")" in
  tst_*)
    # Under Wine, Qt Test writes nothing to a standard output that is a pipe: its report goes
    # to a file, shown once the test has ended.
    log=$(mktemp --suffix=.txt)
    "$wine" "$exe" "$@" -o "Z:${log//\//\\},txt"
    rc=$?
    cat "$log"
    rm -f "$log"
    exit $rc
    ;;
  *) exec "$wine" "$exe" "$@" ;;
esac

#!/usr/bin/env bash
# Takes the README's screenshots of the real program on the sample files under Xvfb:
#   screenshot.sh [OUT]            the main window after a search (docs/screenshot.png)
#   screenshot.sh --report [OUT]   the comparison report, Edition > Comparer l'ancienne liste
#                                  (Ctrl+R), with its frame (docs/compare.png)
# Jobs: CMAKE_BUILD_PARALLEL_LEVEL when set, else every processor.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
report=false
if [ "${1:-}" = "--report" ]; then
  report=true
  shift
fi
if $report; then
  out="${1:-$top/docs/compare.png}"
  screen=1560x820x24
else
  out="${1:-$top/docs/screenshot.png}"
  screen=1100x700x24
fi
build="${VANTORI_BUILD_DIR:-$top/build}"   # another build folder, if one is given
"$top/scripts/deps.sh" shot
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" --target vantori -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$top/examples/CCAM.TXT" "$top/examples/GYNECO.TXT" "$work/"
cp "$build/app/vantori" "$work/vantori"   # its own settings file, beside this copy
export XDG_RUNTIME_DIR="$work/run"; mkdir -m 700 "$XDG_RUNTIME_DIR"
# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" &
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 $! 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
openbox &
sleep 1
(cd "$work" && QT_QPA_PLATFORM=xcb ./vantori) &
win=$(xdotool search --sync --onlyvisible --name "Vantori")
if $report; then
  xdotool windowactivate --sync "$win"
  sleep 0.5
  xdotool key --clearmodifiers ctrl+r
  win=$(xdotool search --sync --onlyvisible --name "Comparaison de l'ancienne liste")
  xdotool windowmove "$win" 10 10
  xdotool windowactivate --sync "$win"
else
  xdotool windowmove "$win" 20 20
  xdotool windowactivate --sync "$win"
  sleep 0.5
  xdotool type --delay 30 JKHD001
  xdotool key Return
fi
sleep 0.8
mkdir -p "$(dirname "$out")"
# The window with its frame and title bar, whatever its size.
/usr/bin/import -window "$win" -frame "$out"
echo "$out"

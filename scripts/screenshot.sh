#!/usr/bin/env bash
# Takes the README's screenshots of the real program on the sample files under Xvfb:
#   screenshot.sh [OUT]            the main window after a search (docs/screenshot.png)
#   screenshot.sh --report [OUT]   the comparison report, Edition > Comparer l'ancienne liste
#                                  (Ctrl+R), with its frame (docs/compare.png)
#   screenshot.sh --card [OUT]     the act's card (Afficher > Fiche de l'acte) under the pane,
#                                  JKQX015's row found, in the window's design size (docs/card.png)
#   screenshot.sh --list [OUT]     the result list (Afficher > Liste des résultats) beside the
#                                  card, JKQX015 reached by Ctrl+G, in the design size (docs/results.png)
# Jobs: CMAKE_BUILD_PARALLEL_LEVEL when set, else every processor.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mode=main
case "${1:-}" in
  --report) mode=report; shift ;;
  --card) mode=card; shift ;;
  --list) mode=list; shift ;;
esac
case $mode in
  report) out="${1:-$top/docs/compare.png}"; screen=1560x820x24 ;;
  card) out="${1:-$top/docs/card.png}"; screen=1100x700x24 ;;
  list) out="${1:-$top/docs/results.png}"; screen=1100x700x24 ;;
  *) out="${1:-$top/docs/screenshot.png}"; screen=1100x700x24 ;;
esac
build="${VANTORI_BUILD_DIR:-$top/build}"   # another build folder, if one is given
"$top/scripts/deps.sh" shot
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" --target vantori -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$top/examples/CCAM.TXT" "$top/examples/GYNECO.TXT" "$work/"
cp "$build/app/vantori" "$work/vantori"   # its own settings file, beside this copy
if [ $mode = card ]; then
  printf '[OPTIONS]\r\nAUTOCLIP=0\r\nFICHE=1\r\n' > "$work/vantori.INI"
elif [ $mode = list ]; then
  printf '[OPTIONS]\r\nAUTOCLIP=0\r\nFICHE=1\r\nRESULTATS=1\r\n' > "$work/vantori.INI"
fi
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
if [ $mode = report ]; then
  xdotool windowactivate --sync "$win"
  sleep 0.5
  xdotool key --clearmodifiers ctrl+r
  win=$(xdotool search --sync --onlyvisible --name "Comparaison de l'ancienne liste")
  xdotool windowmove "$win" 10 10
  xdotool windowactivate --sync "$win"
elif [ $mode = card ]; then
  xdotool windowmove "$win" 20 20
  xdotool windowactivate --sync "$win"
  sleep 0.5
  # JKQX015's first two occurrences are in notes of other acts: its own row is the third.
  xdotool type --delay 30 JKQX015
  xdotool key Return Return Return
elif [ $mode = list ]; then
  xdotool windowmove "$win" 20 20
  xdotool windowactivate --sync "$win"
  sleep 0.5
  # The list follows the typing; Ctrl+G goes to the act's own row, the card follows.
  xdotool type --delay 30 JKQX015
  sleep 0.5
  xdotool key --clearmodifiers ctrl+g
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

#!/usr/bin/env bash
# Takes the README's screenshot of the comparison report: the real program on the sample files
# under Xvfb, Edition > Comparer l'ancienne liste (Ctrl+R), the report window with its frame.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="${1:-$top/docs/compare.png}"
build="${VANTORI_BUILD_DIR:-$top/build}"   # another build folder, if one is given
"$top/scripts/deps.sh" shot
cmake -S "$top" -B "$build" -DVANTORI_BENCH=OFF >/dev/null
cmake --build "$build" --target vantori -j"$(nproc)"

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$top/examples/CCAM.TXT" "$top/examples/GYNECO.TXT" "$work/"
cp "$build/app/vantori" "$work/vantori"   # its own settings file, beside this copy
export XDG_RUNTIME_DIR="$work/run"; mkdir -m 700 "$XDG_RUNTIME_DIR"
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1560x820x24 -nolisten tcp &
sleep 1
export DISPLAY=$display
openbox &
sleep 1
(cd "$work" && QT_QPA_PLATFORM=xcb ./vantori) &
win=$(xdotool search --sync --onlyvisible --name "Vantori")
xdotool windowactivate --sync "$win"
sleep 0.5
xdotool key --clearmodifiers ctrl+r
report=$(xdotool search --sync --onlyvisible --name "Comparaison de l'ancienne liste")
xdotool windowmove "$report" 10 10
xdotool windowactivate --sync "$report"
sleep 0.8
mkdir -p "$(dirname "$out")"
/usr/bin/import -window "$report" -frame "$out"
echo "$out"

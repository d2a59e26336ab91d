#!/usr/bin/env bash
# Builds Vantori and starts it on the sample files in examples/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run
cmake -S "$top" -B "$top/build" -DVANTORI_BENCH=OFF >/dev/null
cmake --build "$top/build" --target vantori -j"$(nproc)"
# The program looks for CCAM.TXT and GYNECO.TXT in the current folder.
cd "$top/examples"
exec "$top/build/app/vantori"

#!/usr/bin/env bash
# Builds Vantori and starts it on the sample files in examples/. Jobs: CMAKE_BUILD_PARALLEL_LEVEL
# when set, else every processor.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run
cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" --target vantori -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# The program looks for CCAM.TXT and GYNECO.TXT in the current folder.
cd "$top/examples"
exec "$top/build/app/vantori"

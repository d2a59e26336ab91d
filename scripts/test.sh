#!/usr/bin/env bash
# Builds Vantori and runs every test headless.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc)

# Every tracked C++ file laid out as .clang-format says (clang-format-14, as on Debian 12).
git -C "$top" ls-files -z -- '*.cpp' '*.h' | (cd "$top" && xargs -0 clang-format-14 --dry-run -Werror)

cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" -j"$jobs"
ctest --test-dir "$top/build" --output-on-failure -j"$jobs"

# The whole suite once more, every library and test built with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan", folder build-asan).
cd "$top"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

# A short run of each libFuzzer target (clang-14, preset "fuzz", folder build-fuzz); new
# inputs go to a scratch corpus in the build tree, never into fuzz/corpus.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs"
ctest --preset fuzz -j"$jobs"

# The Windows edition: cross-built with mingw-w64 (preset "windows", folder build-windows), its
# folder, zip and installer made, and its tests run under Wine.
"$top/scripts/windows.sh"

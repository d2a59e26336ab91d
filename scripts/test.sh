#!/usr/bin/env bash
# Builds Vantori and runs every test headless. Jobs: CMAKE_BUILD_PARALLEL_LEVEL when set (also
# for ctest), else every processor.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# Every tracked C++ file laid out as .clang-format says (clang-format-14, as on Debian 12).
git -C "$top" ls-files -z -- '*.cpp' '*.h' | (cd "$top" && xargs -0 clang-format-14 --dry-run -Werror)

# Each build through its preset, which sets every option its tests need (tests and benchmarks
# on, warnings as errors) over whatever an earlier configure left in the folder's cache; ctest
# fails when it finds no test.
cd "$top"
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs"

# The Windows edition (scripts/windows.sh: cross-built with mingw-w64, preset "windows", folder
# build-windows, with its folder, zip and installer) builds meanwhile at the lowest priority:
# the Linux passes come first, and it takes the processor time their tests leave while they wait.
mkdir -p "$top/build-windows"
nice -n 19 "$top/scripts/windows.sh" build >"$top/build-windows/build.log" 2>&1 &
windows_build=$!

ctest --preset default -j"$jobs"

# The whole suite once more, every library and test built with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan", folder build-asan).
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

# A short run of each libFuzzer target (clang-14, preset "fuzz", folder build-fuzz); new
# inputs go to a scratch corpus in the build tree, never into fuzz/corpus.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs"
ctest --preset fuzz -j"$jobs"

# Then the Windows tests, under Wine.
if ! wait "$windows_build"; then
  cat "$top/build-windows/build.log"
  echo "La construction de l'édition Windows a échoué" >&2
  exit 1
fi
tail -n 3 "$top/build-windows/build.log"
"$top/scripts/windows.sh" test

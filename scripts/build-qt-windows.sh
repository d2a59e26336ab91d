#!/usr/bin/env bash
# Builds Qt 6.4.2 for 64-bit Windows (Core, Gui, Widgets, Test) with Debian 12's mingw-w64, from
# Debian's own qt6-base source package, and packs it as qt-6.4.2-mingw64.tar.xz.
# usage: build-qt-windows.sh WORKDIR      (about 25 min on 8 cores; needs ~3 GB in WORKDIR)
set -euo pipefail
work=$(mkdir -p "$1" && cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends g++-mingw-w64-x86-64-posix ninja-build cmake \
  qt6-base-dev qt6-base-dev-tools dpkg-dev xz-utils >/dev/null

# Debian's source package, through a source list of our own: the system's lists stay untouched.
mkdir -p "$work/apt/lists/partial" "$work/apt/parts" && : >"$work/apt/src.list"
# The system's own Debian sources, asked for source packages instead of binary ones.
{ cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed 's/^Types: deb$/Types: deb-src/'
  grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' || true; } \
  >"$work/apt/parts/src.sources"
apt_opts=(-o Dir::Etc::sourcelist="$work/apt/src.list" -o Dir::Etc::sourceparts="$work/apt/parts"
          -o Dir::State::Lists="$work/apt/lists")
apt-get update "${apt_opts[@]}" >/dev/null
(cd "$work" && apt-get source --download-only "${apt_opts[@]}" qt6-base=6.4.2+dfsg-10 >/dev/null)
tar -C "$work" -xJf "$work/qt6-base_6.4.2+dfsg.orig.tar.xz"


# tabletevent off: Debian's "+dfsg" source lacks src/3rdparty/wintab. OpenGL stays on (dynamic):
# the 6.4.2 Windows platform plugin does not compile without it. The host tools (moc, rcc, uic)
# are Debian's own 6.4.2 ones.
cmake -G Ninja -S "$work/qtbase-everywhere-src-6.4.2" -B "$work/build" \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$work/qt6-mingw" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_tabletevent=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_icu=OFF
cmake --build "$work/build" --parallel "$(nproc)"
cmake --install "$work/build" >/dev/null
tar -C "$work" -cf - qt6-mingw | xz -T0 -6 >"$work/qt-6.4.2-mingw64.tar.xz"
echo "$work/qt-6.4.2-mingw64.tar.xz"

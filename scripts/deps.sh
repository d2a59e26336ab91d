#!/usr/bin/env bash
# Installs the Debian packages a step needs, only those missing.
# Usage: deps.sh run|package|test|windows|shot
# Run it as root, or as a user who may use sudo.
set -euo pipefail

# libminizip-dev: the ZIP archives of the workbooks (zlib's minizip); libexpat1-dev: the XML
# of .xlsx and .ods (Expat).
base=(cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n libcanberra-dev libminizip-dev libexpat1-dev fonts-dejavu-core)
case "${1:-test}" in
  run)  wanted=("${base[@]}") ;;
  # cpack's Debian generator lists the shared libraries with dpkg-shlibdeps and file.
  package) wanted=("${base[@]}" dpkg-dev file) ;;
  # clang-14 and its runtimes build the fuzz targets; clang-format-14 checks the layout of the
  # code; mount and util-linux (unshare, setpriv) let the fault tests refuse writes even to root;
  # xvfb and xdotool run the real program on a display of its own and type into it; openbox
  # lets a test close it as a user does; x11-utils (xwininfo, xprop) reads where its window is
  # and the manager's stacking order;
  # libxcb1-dev builds bench_startup, which reads the program's window back from the X server;
  # dbus-daemon (dbus-run-session), at-spi2-core (the accessibility bus) and python3-pyatspi, run
  # by Debian's own python3, read the real program as a screen reader does.
  # The Windows pass at the end of the tests needs what `deps.sh windows` lists.
  test) wanted=("${base[@]}" clang-14 libclang-rt-14-dev clang-format-14 git mount util-linux desktop-file-utils appstream dpkg-dev file lintian man-db xvfb xauth xdotool openbox x11-utils libxcb1-dev
                dbus dbus-bin dbus-daemon at-spi2-core python3-pyatspi python3
                g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 nsis wixl osslsigncode openssl xz-utils) ;;
  # The Windows edition: the mingw-w64 cross compiler, Wine to run it and its tests (on an Xvfb
  # display), NSIS for the per-user installer, wixl for the per-machine MSI, osslsigncode to
  # sign and check signatures, openssl for the signing test's certificate, DejaVu Sans shipped
  # in the program folder; zlib for mingw-w64 and dpkg-dev (dpkg-source) for the sources of minizip and
  # Expat taken from Debian's zlib and expat source packages (windows-source.sh).
  windows) wanted=(cmake make qt6-base-dev qt6-translations-l10n fonts-dejavu-core g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine64 nsis wixl osslsigncode openssl xz-utils xvfb xauth) ;;
  shot) wanted=("${base[@]}" xvfb xauth openbox xdotool imagemagick) ;;
  *) echo "usage: $0 run|package|test|windows|shot" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installation des paquets manquants : ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq </dev/null
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null

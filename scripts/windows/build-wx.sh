#!/usr/bin/env bash
# Builds wxWidgets 3.2 for Windows (MinGW-w64, static) from Debian's source package into a cache
# folder outside the clone, with the libraries it and the editor need that Debian ships for Linux
# only (libpng, and uchardet, the detector of undeclared pages' encodings). Prints the path of its
# wx-config. Runs once; later calls reuse it, and add a library a cache made before still lacks.
# Usage: scripts/windows/build-wx.sh [x86_64|i686] [--libraries]
# (default: $QUORVEL_WINDOWS_ARCH, else x86_64). With --libraries only libpng and uchardet are built,
# and the folder they are installed in is printed: what the core needs, without wxWidgets.
# The 64-bit build goes to ~/.cache/quorvel/wx-mingw ($QUORVEL_WX_CACHE), the 32-bit one to the
# same folder with "-i686" appended.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
arch=${1:-${QUORVEL_WINDOWS_ARCH:-x86_64}}
libraries_only=false
[ "${2:-}" != --libraries ] || libraries_only=true
cache=${QUORVEL_WX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel/wx-mingw}
case $arch in
  x86_64) compiler=g++-mingw-w64-x86-64 ;;
  i686) compiler=g++-mingw-w64-i686 cache=$cache-i686 ;;
  *) echo "Unknown architecture '$arch': use x86_64 or i686." >&2; exit 2 ;;
esac
host=$arch-w64-mingw32
prefix=$cache/install
wxconfig=$prefix/bin/wx-config

if [ -f "$prefix/lib/libuchardet.a" ] && $libraries_only; then
  echo "$prefix"
  exit 0
fi
if [ -x "$wxconfig" ] && [ -f "$prefix/lib/libuchardet.a" ]; then
  echo "$wxconfig"
  exit 0
fi

"$root/scripts/deps.sh" dpkg-dev "$compiler" binutils-mingw-w64 libz-mingw-w64-dev cmake >&2

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# apt-get source needs a deb-src entry: derive one from the machine's own deb entries.
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/quorvel-deb-src.sources >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $sudo tee /etc/apt/sources.list.d/quorvel-deb-src.list >/dev/null
  fi
  "$root/scripts/apt-update.sh"
fi

# Unpacks Debian's source package $1 under the cache once; prints its folder.
unpack() {
  local dir
  dir=$(find "$cache/src" -maxdepth 1 -type d -name "$1-*" | head -n 1)
  if [ -z "$dir" ]; then
    # A mirror may lack the newest (security) version's sources: fall back to the older ones.
    local version
    for version in $(apt-cache showsrc "$1" | awk '/^Version:/ {print $2}' | sort -rV); do
      (cd "$cache/src" && apt-get source -qq "$1=$version" >&2) && break
    done
    dir=$(find "$cache/src" -maxdepth 1 -type d -name "$1-*" | head -n 1)
  fi
  echo "$dir"
}
mkdir -p "$cache/src"

# The editor's icons are PNG and Debian ships no MinGW libpng: build it from its source package.
if [ ! -f "$prefix/lib/libpng.a" ]; then
  png=$(unpack libpng1.6)
  mkdir -p "$cache/build-png"
  (cd "$cache/build-png" &&
    "$png/configure" --host="$host" --prefix="$prefix" --disable-shared --disable-tools \
      CC="$host-gcc-posix" >&2 &&
    make -j"$(nproc)" >&2 && make install >&2)
fi

# uchardet, static, without its command-line tool.
if [ ! -f "$prefix/lib/libuchardet.a" ]; then
  uchardet=$(unpack uchardet)
  cmake -S "$uchardet" -B "$cache/build-uchardet" -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_C_COMPILER="$host-gcc-posix" -DCMAKE_CXX_COMPILER="$host-g++-posix" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_BINARY=OFF -DTARGET_ARCHITECTURE="$arch" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib >&2
  cmake --build "$cache/build-uchardet" -j"$(nproc)" >&2
  cmake --install "$cache/build-uchardet" >&2
fi
if $libraries_only; then
  echo "$prefix"
  exit 0
fi
[ ! -x "$wxconfig" ] || { echo "$wxconfig"; exit 0; }

src=$(unpack wxwidgets3.2)

# A static MSW build with the editor's parts (core, base, stc, webview); JPEG, TIFF, XML, SVG and
# HTML parts the editor does not use stay out, which roughly halves the build. Precompiled headers
# take a third off the compile time of wxWidgets' own files, whose time goes mostly to its headers.
mkdir -p "$cache/build"
cd "$cache/build"
if [ ! -f Makefile ]; then
  "$src/configure" --host="$host" --build="$(gcc -dumpmachine)" --prefix="$prefix" \
    --disable-shared --enable-pch --with-msw --with-zlib=sys --with-libpng=sys --enable-unicode \
    --without-libjpeg --without-libtiff --without-expat --without-liblzma \
    --without-regex --without-opengl --without-libcurl --without-nanosvg \
    --disable-xrc --disable-html --disable-svg --disable-richtext --disable-propgrid \
    --disable-ribbon --disable-aui --disable-mediactrl --disable-sound --disable-joystick \
    --disable-htmlhelp --disable-mshtmlhelp --disable-webrequest --disable-secretstore \
    --disable-webviewedge --disable-debug_info --disable-tests \
    CC="$host-gcc-posix" CXX="$host-g++-posix" \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" >&2
fi
# Optimisation by part. Scintilla's own code and wxWidgets' layer under it (document, layout,
# drawing, text measuring: where the editor spends its time on large pages), its HTML lexer and the
# base library, which converts and copies text, stay at -O2. The lexers of the other hundred
# languages, which the editor never runs, are built at -O0 (half their compile time), and
# wxWidgets' window code at -O1 (a tenth less than -O2: its time goes to headers and to code that
# runs at the user's pace).
# A later CXXFLAGS overrides the -O2 of configure: make appends CXXFLAGS last.
# shellcheck disable=SC2016  # make expands it
objects() { make -s --eval 'print-%: ; @echo $($*)' "print-$1" | tr ' ' '\n' | grep -v '^$'; }
mapfile -t scintilla < <(objects WXSCINTILLA_OBJECTS)
mapfile -t other_lexers < <(printf '%s\n' "${scintilla[@]}" | grep '^wxscintilla_Lex' |
  grep -v '^wxscintilla_LexHTML\.o$\|^wxscintilla_Lexer')
mapfile -t stc < <(objects STCLIB_OBJECTS)
mapfile -t base < <(objects BASELIB_OBJECTS)
if [ "${#other_lexers[@]}" -lt 50 ] || [ "${#stc[@]}" -lt 3 ] || [ "${#base[@]}" -lt 50 ]; then
  echo "wxWidgets' Makefile lists no objects where they were expected." >&2
  exit 1
fi
nice -n 10 make -j"$(nproc)" CFLAGS=-O0 CXXFLAGS=-O0 "${other_lexers[@]}" >&2
nice -n 10 make -j"$(nproc)" "${scintilla[@]}" "${stc[@]}" "${base[@]}" >&2
nice -n 10 make -j"$(nproc)" CFLAGS=-O1 CXXFLAGS=-O1 >&2
make install >&2
echo "$wxconfig"

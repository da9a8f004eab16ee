#!/usr/bin/env bash
# Installs the web toolchain (Debian's emscripten, chromium, fonttools, zopfli) and builds the
# third-party libraries for WebAssembly once, from Debian's source packages, into a cache outside
# the clone.
# A later run finds the finished prefix and does nothing. Prints the prefix on its last line.
#   scripts/web-deps.sh            # toolchain + libraries
#   PLAYBOX_WEB_CACHE=DIR ...      # cache folder (default ~/.cache/playbox-web); the browser
#                                  # tests find puppeteer-core under DIR/npm
set -euo pipefail

packages=(emscripten chromium python3-fonttools fonttools dpkg-dev tcl nodejs npm zopfli)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# nodesource's nodejs carries npm itself; only ask for Debian's npm when no npm is present.
if command -v npm >/dev/null; then
  missing=("${missing[@]/npm/}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

cache="${PLAYBOX_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/playbox-web}"
# The browser tests drive Debian's chromium with puppeteer-core from the npm registry (pinned,
# no install scripts, no browser download).
npm_dir="$cache/npm"
if [ ! -f "$npm_dir/node_modules/puppeteer-core/package.json" ]; then
  echo "Installing puppeteer-core into $npm_dir" >&2
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-audit --no-fund --ignore-scripts --silent \
    puppeteer-core@24.43.1 >&2
fi

# The prefix is keyed by the emscripten version and this recipe, so a change to either rebuilds.
# sed reads all of it: with `head`, emcc may write into a closed pipe and fail the script.
emver=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
recipe=$(sed -n '/^# --- recipe/,$p' "$0" | sha256sum | cut -c1-12)
prefix="$cache/em-$emver-$recipe"
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi

# --- recipe (everything below decides what the libraries are; a change rebuilds them)
work="$cache/work"
mkdir -p "$work" "$prefix"
jobs="${PLAYBOX_WEB_JOBS:-5}"

# A private apt directory with deb-src entries, so the machine's own lists stay as they are.
apt_dir="$work/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial"
echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt_dir/sources.list.d/src.list"
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o Debug::NoLocking=1)
[ -n "$(ls "$apt_dir/lists" | grep -v partial || true)" ] || apt-get "${apt_opts[@]}" update -qq >&2

# fetch SOURCE_PACKAGE VERSION: unpacks Debian's source into $work/src/<package> (once).
fetch() {
  local pkg=$1 ver=$2 dir="$work/src/$1"
  if [ ! -f "$dir/.fetched" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$ver" >&2 &&
      dpkg-source --no-check -x ./*.dsc tree >/dev/null)
    touch "$dir/.fetched"
  fi
  echo "$dir/tree"
}

# cmake_lib NAME SOURCE_DIR [cmake options...]: configures, builds and installs into the prefix.
cmake_lib() {
  local name=$1 src=$2
  shift 2
  echo "Building $name for the web" >&2
  emcmake cmake -S "$src" -B "$work/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build/$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build/$name" >>"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
}

cmake_lib sdl2 "$(fetch libsdl2 2.26.5+dfsg-1)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_lib box2d "$(fetch box2d 2.4.1-3)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF
cmake_lib bullet "$(fetch bullet 3.24+dfsg-2)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
  -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_GLUT=OFF -DBUILD_EGL=OFF
cmake_lib freetype "$(fetch freetype 2.12.1+dfsg-5+deb12u4)" -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON

# SQLite: Debian's source is the full tree; its configure makes the amalgamation (needs tclsh),
# which is then compiled alone. No WAL in the browser (its shared memory is not there): the store
# keeps a rollback journal, so each commit lands in the one file that is copied to IndexedDB.
sqlite_src="$(fetch sqlite3 3.40.1-2+deb12u2)"
if [ ! -f "$prefix/lib/libsqlite3.a" ]; then
  echo "Building sqlite3 for the web" >&2
  mkdir -p "$work/build/sqlite3"
  (cd "$work/build/sqlite3" &&
    { [ -f sqlite3.c ] || { "$sqlite_src/configure" --disable-tcl >/dev/null && make sqlite3.c >/dev/null; }; } &&
    emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
      -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -DSQLITE_OMIT_WAL &&
    emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h "$prefix/include/") >"$work/sqlite3.log" 2>&1 ||
    { tail -30 "$work/sqlite3.log" >&2; exit 1; }
fi

touch "$prefix/.done"
echo "$prefix"

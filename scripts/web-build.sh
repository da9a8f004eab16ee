#!/usr/bin/env bash
# Builds the browser version into build/web/site (playbox.js, .wasm, .data, index.html):
# the web toolchain and libraries (scripts/web-deps.sh, cached), the assets from a native
# build (the release one; PLAYBOX_WEB_ASSETS_FROM=dev takes the test build's, as ./test does),
# then the program with emscripten. Prints the page's download size.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
prefix=$(scripts/web-deps.sh | tail -1)
native="${PLAYBOX_WEB_ASSETS_FROM:-release}"
[ -f "build/$native/build.ninja" ] || cmake --preset "$native" >/dev/null
cmake --build --preset "$native" --target assets
assets="$PWD/build/$native/assets"
if [ ! -f build/web/build.ninja ] || ! grep -q "PLAYBOX_WEB_PREFIX:PATH=$prefix\$" build/web/CMakeCache.txt ||
  ! grep -q "PLAYBOX_WEB_ASSETS:PATH=$assets\$" build/web/CMakeCache.txt; then
  emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPLAYBOX_WEB_PREFIX:PATH="$prefix" -DPLAYBOX_WEB_ASSETS:PATH="$assets" >/dev/null
fi
cmake --build build/web --target web_page

#!/bin/sh
# Builds the browser site into OUT (default build-web): the engine, the game
# and platform/web compiled by em++ into a standalone tivorra.wasm (no
# emscripten JS runtime: the page's own tivorra.js loads it), the scene pack
# written by the native packer, and the page's files. Then WEB-QA's finish
# script adds the manifest, icons and service worker and prints the sizes.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/platform/web/objects.sh"
OUT=${1:-$ROOT/build-web}
JOBS=${JOBS:-6}
SITE=$OUT/site
OBJ=$OUT/obj
mkdir -p "$SITE" "$OBJ" "$OUT/include"
OUT=$(cd "$OUT" && pwd)
SITE=$OUT/site
OBJ=$OUT/obj

# Debian's emscripten ships its system libraries (LTO ones included) prebuilt
# in a frozen cache under /usr/share/emscripten/cache, so nothing is built
# into a cache on first use and root in CI needs no writable cache.
# nlohmann-json is header-only; only its folder is put on the include path,
# never /usr/include itself (emscripten has its own libc headers).
ln -sfn /usr/include/nlohmann "$OUT/include/nlohmann"

# The packer runs on the build machine. It loads every scene with the
# game's own classes (so a broken scene stops the build, not the page) and
# writes them packed, so it is built from the whole game, natively.
PACKOBJ=$OUT/obj-pack
mkdir -p "$PACKOBJ"
PACKSOURCES=$(cd "$ROOT" && ls engine/*.cpp app/*.cpp startup/*.cpp input/*.cpp level/*.cpp menus/*.cpp labels/*.cpp \
    platform/web/pack/main.cpp platform/web/DataPack.cpp)
for src in $PACKSOURCES; do
    o="$PACKOBJ/$(echo "$src" | tr / _).o"
    if stale "$o"; then
        echo "$src $o"
    fi
done | xargs -r -P "$JOBS" -L 1 sh -c 'c++ -std=c++20 -O1 -I"'"$ROOT"'" -MMD -MF "$1.d" -c "'"$ROOT"'/$0" -o "$1"' || exit 1
PACKOBJS=$(for src in $PACKSOURCES; do echo "$PACKOBJ/$(echo "$src" | tr / _).o"; done)
c++ $PACKOBJS -o "$OUT/tivorra-pack"

# No RTTI: its type names (every behaviour class, every std::function's
# lambda) are 2.5 KB of the download's brotli; Object::find knows the
# behaviours by the registry's keys instead.
CXXFLAGS="-std=c++20 -fno-rtti -fwasm-exceptions -I$ROOT -I$OUT/include -DNDEBUG -DJSON_NO_IO"
OPT="-Oz -flto"
# The pack holds its scenes packed, so the wasm leaves out the JSON scene
# reader (engine/SceneJson.cpp) and links a refusal in its place
# (platform/web/NoSceneJson.cpp): no JSON library is linked in.
SOURCES=$(cd "$ROOT" && ls engine/*.cpp app/*.cpp startup/*.cpp input/*.cpp level/*.cpp menus/*.cpp labels/*.cpp \
    platform/common/Shapes.cpp platform/common/Synth.cpp platform/common/DirtyRegion.cpp platform/web/*.cpp |
    grep -v '^engine/SceneJson.cpp$')
# Every file is built for size. The busiest level's tick then takes about
# 7 µs in Node's wasm instead of 3 µs with its hot files at -O3
# (bench/wasm-tick.mjs), under a two-thousandth of a 60 Hz frame; those
# files cost 5.7 KB of the download's brotli, which a phone pays on its
# first visit. The runtime alone at -O1 still cost 3.7 KB.
# A change of flags rebuilds everything; otherwise only sources that changed
# or whose headers did (em++ writes each object's dependencies beside it).
FLAGS="$CXXFLAGS $OPT"
if [ "$(cat "$OBJ/flags" 2>/dev/null)" != "$FLAGS" ]; then
    rm -f "$OBJ"/*.o
    echo "$FLAGS" >"$OBJ/flags"
fi
for src in $SOURCES; do
    o="$OBJ/$(echo "$src" | tr / _).o"
    if stale "$o"; then
        echo "$src $o"
    fi
done | xargs -r -P "$JOBS" -L 1 sh -c 'em++ '"$CXXFLAGS $OPT"' -MMD -MF "$1.d" -c "'"$ROOT"'/$0" -o "$1"' || exit 1

OBJS=$(for src in $SOURCES; do echo "$OBJ/$(echo "$src" | tr / _).o"; done)
EXPORTS=tv_alloc,tv_free,tv_store_set,tv_store_keys,tv_start,tv_play_scene,tv_level_done,tv_motion,tv_frame,tv_repaint,tv_ticks,tv_buffer,tv_pointer,tv_back,tv_focus_lost,tv_app_paused,tv_resize,tv_turn,tv_flush,tv_scene_index,tv_scene_name,tv_store_json
relink=0
for o in $OBJS "$0"; do
    if [ ! -f "$SITE/tivorra.wasm" ] || [ "$o" -nt "$SITE/tivorra.wasm" ]; then
        relink=1
        break
    fi
done
if [ $relink = 1 ]; then
# Undefined symbols are allowed: the js_* functions of JsImports.h are the
# page's imports; a real gap fails at load with a LinkError naming it.
em++ -Oz -flto -fwasm-exceptions $OBJS -o "$SITE/tivorra.wasm" --no-entry \
    -sSTANDALONE_WASM -sFILESYSTEM=0 -sMALLOC=emmalloc -sINITIAL_MEMORY=16MB -sALLOW_MEMORY_GROWTH=0 \
    -sTOTAL_STACK=256KB -sEXPORTED_FUNCTIONS=$(echo ",$EXPORTS" | sed 's/,/,_/g; s/^,//') -sERROR_ON_UNDEFINED_SYMBOLS=0 -sWARN_ON_UNDEFINED_SYMBOLS=0
# Binaryen's size passes once more, to a fixed point (about 1 KB brotli),
# inlining functions of up to 5 instructions where -Oz stops at 2: the
# iterator steps and accessors that -Oz leaves as calls in the tick's loops
# go, which makes the wasm 1.4 KB (brotli) smaller and level 30's tick
# 11.6 -> 7.1 µs in Node (bench/wasm-tick.mjs). Larger limits cost size.
wasm-opt --enable-exception-handling --enable-bulk-memory --enable-sign-ext --enable-mutable-globals -Oz -aimfs 5 --converge \
    "$SITE/tivorra.wasm" -o "$SITE/tivorra.wasm"
fi

# The store page, as for the desktop's CMake setting of the same name: empty
# (the default) means none, so the page shows no store button and never the
# rating prompt. Only a plain http(s) address goes into the pack.
STORE_URL=${TIVORRA_STORE_URL:-}
case "$STORE_URL" in
"" | http://?* | https://?*) ;;
*) echo "build.sh: TIVORRA_STORE_URL must be empty or an http or https address" >&2; exit 2 ;;
esac
if printf '%s' "$STORE_URL" | LC_ALL=C grep -q '[^A-Za-z0-9._~:/?#@!&()*+,=%[-]'; then
    echo "build.sh: TIVORRA_STORE_URL holds characters a link may not: $STORE_URL" >&2
    exit 2
fi
PRIVACY=$(sed -n 's/.*"privacy": *"\([^"]*\)".*/\1/p' "$ROOT/scenes/links.json")
# The site has its own level editor, built below into editor/.
printf '{\n    "store": "%s",\n    "privacy": "%s",\n    "editor": "editor/"\n}\n' "$STORE_URL" "$PRIVACY" >"$OUT/links.json"
# The prefabs, read only by the level editor's JSON loader, go to a pack of
# their own in editor/, which only the editor fetches.
mkdir -p "$SITE/editor"
"$OUT/tivorra-pack" "$ROOT/scenes" "$SITE/tivorra.data" --editor "$SITE/editor/prefabs.data" "links.json=$OUT/links.json"
cp "$ROOT/platform/web/index.html" "$SITE/"
# The page's script: its ES modules (platform/web/page/, main.js the entry)
# bundled by esbuild (pinned in package-lock.json) into the one minified
# tivorra.js, strict as its modules are; the draw buffers' table first
# checked against the two files written from it.
node "$ROOT/platform/web/wire.mjs" --check
"$ROOT/node_modules/.bin/esbuild" "$ROOT/platform/web/page/main.js" --bundle --minify --format=iife --target=es2020 \
    --banner:js='"use strict";' --legal-comments=none --log-level=warning --outfile="$SITE/tivorra.js"
cp "$ROOT/scenes/privacy.html" "$SITE/privacy.html"
# The level editor and its bot, in site/editor/, loaded only when opened.
JOBS=$JOBS sh "$ROOT/platform/web/editor/build.sh" "$OUT"

if [ -f "$ROOT/platform/web/pwa/finish-site.mjs" ]; then
    node "$ROOT/platform/web/pwa/finish-site.mjs" "$SITE"
else
    ls -l "$SITE"
fi

#!/usr/bin/env bash
# Measures the desktop front end. First in a real X window (Xvfb): the
# machine's floor, what a bare SDL window costs at 60 Hz
# (bench/DesktopFloor.cpp); then the game, with the software renderer and
# with OpenGL: the share of a core each screen takes once its opening
# animation is over, process CPU per frame (every thread),
# the mean repainted pixels, the first frame, and peak resident memory; and a
# drag over level 1 on the software renderer, which moves the view and so
# repaints every frame in full. Then with the software renderer
# and the offscreen video driver: start-up to the first presented frame, and
# main-thread CPU time per frame, for the test fixture, a generated busy
# scene (a level-sized crowd of blocks, stars, rings and labels, all in view),
# and each level of the game's own build list. Prints figures; asserts nothing.
#
#   platform/desktop/bench.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bin=$build/platform/desktop/tivorra
if [ ! -x "$bin" ]; then
    echo "bench: $bin is not built (cmake --build $build --target tivorra)" >&2
    exit 1
fi
frames=${FRAMES:-600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "machine: $(nproc) cores, $(uname -m), load average $(cut -d' ' -f1-3 /proc/loadavg)"

# A drag over a level: pressed at tick 130, moved every tick up and down the
# screen until tick 590, so the view moves and every frame is repainted.
drag="130 press 225 300 px"
for t in $(seq 131 589); do
    drag="$drag; $t move 225 $(( 300 + (t - 131) % 120 * 3 )) px"
done
drag="$drag; 590 release"

# In a real X window. A screen's share of a core counts from tick 120 (two
# seconds), after the opening fades and zooms.
if command -v xvfb-run >/dev/null; then
    export SDL_AUDIODRIVER=dummy
    # The floor under the figures below: a bare SDL window at 60 Hz.
    if [ -x "$build/bench/desktop_floor" ]; then
        echo "== X window, the machine's floor (a bare SDL window at 60 Hz, no game)"
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$build/bench/desktop_floor"
    fi
    for renderer in software opengl; do
        for scene in Menu Menu_levels Menu_Settings Level_1 Level_1_drag; do
            if [ "$renderer" = software ]; then args=(--software); env=(); else args=(); env=(SDL_RENDER_DRIVER=opengl); fi
            if [ "$scene" = Level_1_drag ]; then
                [ "$renderer" = software ] || continue
                args+=(--scene Level_1 --do "$drag")
            else
                args+=(--scene "$scene")
            fi
            echo "== X window, $renderer, $scene"
            env "${env[@]}" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
                "$bin" "${args[@]}" --no-links --stats --frames "$frames" --data-dir "$work/xdata" --seed 1 \
                | grep -E "renderer|painted|repainted|process cpu|cpu share|first frame|resident" \
                | sed 's/^stats: /   /'
        done
    done
else
    echo "bench: xvfb-run is missing (make deps installs xvfb): X window figures skipped"
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# The busy scene: 12 rows x 8 blocks, 24 stars, 12 rings, a gradient sky,
# 8 captions, all inside one 450x800 view.
busy=$work/busy
mkdir -p "$busy"
cp tests/desktop/scenes/sounds.json "$busy/"
echo '{"scenes": [{"name": "Busy", "file": "busy.json"}], "sounds": "sounds.json"}' >"$busy/build.json"
{
    echo '{"objects": ['
    echo '{"name": "Camera", "position": [0, 0, -10], "camera": {"halfHeight": 5}},'
    echo '{"name": "Sky", "position": [0, 0, 20], "sprite": {"shape": "gradient", "size": [6, 10], "bottom": "#fdf6e3"}, "color": "#cfe8f6"},'
    for r in $(seq 0 11); do
        for c in $(seq 0 7); do
            x=$(awk "BEGIN{print -2.45 + $c * 0.7}")
            y=$(awk "BEGIN{print -4.4 + $r * 0.8}")
            rot=$(( (r * 8 + c) % 5 * 9 ))
            echo "{\"name\": \"B${r}_${c}\", \"position\": [$x, $y, 2], \"rotation\": $rot, \"sprite\": {\"shape\": \"roundrect\", \"size\": [0.6, 0.3], \"radius\": 0.08}, \"color\": \"#e4572e\"},"
        done
    done
    for i in $(seq 0 23); do
        x=$(awk "BEGIN{print -2.4 + ($i % 6) * 0.95}")
        y=$(awk "BEGIN{print -4.0 + int($i / 6) * 2.2 + 0.4}")
        echo "{\"name\": \"S$i\", \"position\": [$x, $y, 1], \"sprite\": {\"shape\": \"star\", \"size\": 0.45}, \"color\": \"#f6c90e\"},"
    done
    for i in $(seq 0 11); do
        x=$(awk "BEGIN{print -2.2 + ($i % 4) * 1.45}")
        y=$(awk "BEGIN{print -3.6 + int($i / 4) * 3.1}")
        echo "{\"name\": \"R$i\", \"position\": [$x, $y, 1], \"sprite\": {\"shape\": \"ring\", \"size\": 0.5, \"thickness\": 0.08}, \"color\": \"#29a36a\"},"
    done
    for i in $(seq 0 7); do
        y=$(awk "BEGIN{print -4.5 + $i * 1.25}")
        echo "{\"name\": \"T$i\", \"position\": [0, $y, 0], \"text\": {\"text\": \"Level $i · Уровень\", \"size\": 0.4}, \"color\": \"#2b3440\"},"
    done
    echo '{"name": "End", "position": [0, 0, 0]}'
    echo ']}'
} >"$busy/busy.json"

run() {   # label, then tivorra arguments
    local label=$1
    shift
    echo "== $label"
    "$bin" --software --no-links --stats --frames "$frames" --data-dir "$work/data" --seed 1 "$@" | sed 's/^stats: /   /'
}

# The start of a drag: a press at y 300 and its first motion to y 313 in
# the same frame; the tick that first sees the press should see y 300.
"$bin" --software --no-links --frames 80 --data-dir "$work/drag" --seed 1 --scene Level_1 \
    --do "60 press 225 300 px; 60 move 225 313 px; 70 release" --record "$work/drag.rec" >/dev/null
seen=$(awk 'NR > 1 && $5 == 1 { print $3; exit }' "$work/drag.rec")
echo "== drag start: pressed at y 300 px, moved to 313 in the same frame; first seen at y $seen"

run "test fixture (every shape, 9 labels)" --scenes tests/desktop/scenes --scene Fixture
run "busy scene (96 blocks, 24 stars, 12 rings, 8 labels)" --scenes "$busy"
levels=$(grep -o '"name": *"Level_[^"]*"' scenes/build.json 2>/dev/null | sed 's/.*"\(Level_[^"]*\)"/\1/' || true)
for level in $levels; do
    run "game scene $level" --scene "$level"
done

#!/usr/bin/env bash
# Regenerates the screenshots under docs/screenshots/ (540x960 PNG) from a built game: the bot
# plays the first level with seed 1, so every run draws the same frames.
#
#   tools/screenshots.sh                      # uses build/release/crowdbus (scripts/run builds it)
#   CROWDBUS=path/to/crowdbus tools/screenshots.sh
#
# A frame can be moved with its variable, e.g. FRAME_STATION=830 tools/screenshots.sh; the
# defaults fit the current first level (loading bar, waiting for the first touch, passengers
# stepping out at a station, the end row, the complete panel offering its collect button), the
# second under way with money in the HUD, and the third, whose multiply gates come in pairs (the
# bus nearing x2 beside ÷2, then ÷2 beside x3), and a trap hit on a fixture road. The splash card
# is a window's picture (screenshot runs start without it): tests/e2e/Splash_test.cpp leaves it as
# e2e_splash.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${CROWDBUS:-$root/build/release/crowdbus}"
out="$root/docs/screenshots"
if [[ ! -x "$game" ]]; then
    echo "screenshots: no game at $game (build it, or set CROWDBUS)" >&2
    exit 1
fi
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

shot() {  # name frames [level] [tutorial step] [money] [bot]: started from a store holding these; bot "no" leaves the screen untouched
    local dir="$data/$1"
    mkdir -p "$dir"
    # The tutorial counts as done unless a shot asks for one of its steps.
    printf '{"format": "crowdbus-kvstore", "version": 1, "values": {"Level": {"type": "int", "value": %d}, %s}}\n' \
        "$((${3:-1} - 1))" \
        "\"GuideIndexKey\": {\"type\": \"int\", \"value\": ${4:-4}}, \"Money\": {\"type\": \"int\", \"value\": ${5:-0}}" \
        >"$dir/prefs.json"
    local bot=--autoplay
    [[ "${6:-}" == no ]] && bot=
    SDL_VIDEODRIVER=offscreen "$game" --assets "$root/assets" --data-dir "$dir" --seed 1 $bot \
        --window 540x960 --frames "$2" --screenshot "$out/$1.png" >"$dir/out.txt" 2>&1 || {
        # The bot has not finished its levels in so few frames; only a missing picture is an error.
        [[ -s "$out/$1.png" ]] || { cat "$dir/out.txt" >&2; echo "screenshots: $1 failed" >&2; exit 1; }
    }
    echo "$out/$1.png (frame $2)"
}

# A trap hit, a few frames in: the good bot steers round traps, so a copy of the content whose
# only level is the test fixture with a row of traps across the road, where the bus cannot.
trap_hit() {
    local content="$data/trap-content"
    cp -r "$root/assets" "$content"
    rm -f "$content"/Resources/Levels/Level*.json
    cp "$root/tests/e2e/fixtures/TrapRow.json" "$content/Resources/Levels/Level01.json"
    local dir="$data/trap-hit"
    mkdir -p "$dir"
    printf '{"format": "crowdbus-kvstore", "version": 1, "values": {"GuideIndexKey": {"type": "int", "value": 4}}}\n' >"$dir/prefs.json"
    SDL_VIDEODRIVER=offscreen "$game" --assets "$content" --data-dir "$dir" --seed 1 --autoplay \
        --window 540x960 --frames "$1" --screenshot "$out/trap-hit.png" >"$dir/out.txt" 2>&1 || {
        [[ -s "$out/trap-hit.png" ]] || { cat "$dir/out.txt" >&2; echo "screenshots: trap-hit failed" >&2; exit 1; }
    }
    echo "$out/trap-hit.png (frame $1)"
}

pids=()
shot loading "${FRAME_LOADING:-40}" & pids+=($!)
shot level-start "${FRAME_START:-150}" & pids+=($!)
shot station-stop "${FRAME_STATION:-820}" & pids+=($!)
shot end-row "${FRAME_END:-1540}" & pids+=($!)
shot complete-panel "${FRAME_COMPLETE:-1622}" & pids+=($!)
shot hud-play "${FRAME_HUD:-700}" 2 4 374 & pids+=($!)
shot mulgate-times "${FRAME_TIMES:-625}" 3 & pids+=($!)
shot mulgate-divide "${FRAME_DIVIDE:-1110}" 3 & pids+=($!)
# The tutorial: the arrows towards the first crowd, and the spotlight on the first upgrade one can afford.
shot tutorial-arrow "${FRAME_ARROW:-200}" 1 1 & pids+=($!)
shot tutorial-spotlight "${FRAME_SPOTLIGHT:-240}" 2 2 300 no & pids+=($!)
trap_hit "${FRAME_TRAP:-344}" & pids+=($!)
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit "$status"

#!/usr/bin/env bash
# Checks that a change kept the game's behaviour: builds the game at a git
# revision and from the working tree, plays the same two headless runs with
# both (a scripted match, and a walk from the first start through the map and
# the shop into a match and back), and compares every state dump and
# screenshot byte for byte.
#
#   scripts/compare-dumps.sh REV     e.g. scripts/compare-dumps.sh main
#
# The build of REV is kept under ${TMPDIR:-/tmp}/keoburst-compare-<commit>, so a
# second check against the same revision only builds the working tree.
# Exit status 0 when every file is identical, 1 when some differ.
set -euo pipefail

[[ $# -eq 1 ]] || { echo "usage: $0 REV (a git revision to compare the working tree with)" >&2; exit 2; }
root="$(cd "$(dirname "$0")/.." && pwd)"
commit="$(git -C "$root" rev-parse --verify "$1^{commit}")"
jobs="${JOBS:-4}"
tmp="${TMPDIR:-/tmp}"

# --- the two programs --------------------------------------------------------------
build_game() {  # source dir, build dir
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKEOBURST_TESTS=OFF -DKEOBURST_BENCHMARKS=OFF \
        >"$2.log" 2>&1 || { cat "$2.log" >&2; return 1; }
    cmake --build "$2" -j "$jobs" --target keoburst >>"$2.log" 2>&1 || { tail -40 "$2.log" >&2; return 1; }
}

base="$tmp/keoburst-compare-$commit"
if [[ ! -x "$base/build/src/app/keoburst" ]]; then
    echo "compare-dumps: building ${commit:0:12}" >&2
    rm -rf "$base"
    mkdir -p "$base/src"
    git -C "$root" archive "$commit" | tar -x -C "$base/src"
    build_game "$base/src" "$base/build"
fi
echo "compare-dumps: building the working tree" >&2
work="$(mktemp -d "$tmp/keoburst-compare-work.XXXXXX")"
trap 'rm -rf "$work"' EXIT
build_game "$root" "$work/build"

# --- the runs --------------------------------------------------------------------
# Both scripts are written for one output folder OUT; every dump and shot lands there.
match_script() {
    local out="$1" f
    # Taps swept over the board's cells from the moment it stands ready, a
    # pause and its resume on the way, the results panel, then the map.
    for ((f = 420; f <= 1450; f += 13)); do
        local i=$(((f / 13) % 63))
        echo "$f tap $((68 + (i % 7) * 57)) $((162 + (i / 7) * 57))"
    done
    echo "700 back"
    echo "760 back"
    for ((f = 0; f <= 1750; f += 25)); do echo "$f dump $out/match-$f.json"; done
    for f in 300 430 700 1500 1620 1700; do echo "$f shot $out/match-$f.png"; done
    echo "1650 press Next"
    echo "1750 quit"
}

map_script() {
    local out="$1" f
    # First start: the loading view, the menu, sound off and on, the world map,
    # level 1's shop with a booster, the match with a few taps, the pause
    # panel's way back to the map, the quit question answered no, then yes.
    cat <<SCRIPT
210 press soundClick
215 press soundClick
220 press GoMap
235 press Level1
245 press BoosterX2
255 press playButton
SCRIPT
    for ((f = 700; f <= 900; f += 20)); do
        local i=$(((f / 20) % 63))
        echo "$f tap $((68 + (i % 7) * 57)) $((162 + (i / 7) * 57))"
    done
    cat <<SCRIPT
950 back
960 press menu
1000 back
1010 press no
1020 back
1030 press yes
SCRIPT
    for ((f = 0; f <= 1030; f += 10)); do echo "$f dump $out/map-$f.json"; done
    for f in 100 205 240 250 700 955 1005; do echo "$f shot $out/map-$f.png"; done
}

run_all() {  # source tree, build folder, output folder
    local src="$1" build="$2" out="$3" bin="$2/src/app/keoburst"
    # The walk starts as a player who has seen the rules card of the first
    # match; a build from before the card has no card and no flag to skip it.
    local seen=()
    if "$bin" --help 2>/dev/null | grep -q -- '--help-seen'; then seen=(--help-seen); fi
    mkdir -p "$out/data-match" "$out/data-map"
    match_script "$out" >"$out/match.txt"
    map_script "$out" >"$out/map.txt"
    "$bin" --headless --seed 7 --clock 2026-03-14T10:00:00 --data-dir "$out/data-match" --script "$out/match.txt" \
        --level '{"level": 1, "mission": "score", "target": 500, "time": 20}' >"$out/match.out" 2>&1 ||
        { echo "compare-dumps: the match run of $bin failed:" >&2; tail -5 "$out/match.out" >&2; return 1; }
    "$bin" --headless --seed 11 --clock 2026-03-14T21:30:00 --data-dir "$out/data-map" --script "$out/map.txt" \
        "${seen[@]}" >"$out/map.out" 2>&1 ||
        { echo "compare-dumps: the map run of $bin failed:" >&2; tail -5 "$out/map.out" >&2; return 1; }
    # The folders differ between the two runs (the log names where the data came from).
    sed -i -e "s|$out|OUT|g" -e "s|$build|BUILD|g" -e "s|$src|SOURCE|g" "$out"/*.json "$out"/*.out
    rm -f "$out/match.txt" "$out/map.txt"
    rm -rf "$out/data-match" "$out/data-map"
}

run_all "$base/src" "$base/build" "$work/before"
run_all "$root" "$work/build" "$work/after"

# --- comparison --------------------------------------------------------------------
before=$(cd "$work/before" && ls | sort)
after=$(cd "$work/after" && ls | sort)
if [[ "$before" != "$after" ]]; then
    echo "compare-dumps: the runs wrote different files:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    exit 1
fi
differ=0
for f in $before; do
    if ! cmp -s "$work/before/$f" "$work/after/$f"; then
        differ=$((differ + 1))
        echo "compare-dumps: $f differs" >&2
        [[ $differ -eq 1 && "$f" != *.png ]] && diff -u "$work/before/$f" "$work/after/$f" | head -40 >&2
    fi
done
count=$(echo "$before" | wc -w)
if [[ $differ -gt 0 ]]; then
    echo "compare-dumps: $differ of $count files differ from ${commit:0:12}" >&2
    exit 1
fi
echo "compare-dumps: all $count dumps, screenshots and outputs identical to ${commit:0:12}"

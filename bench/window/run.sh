#!/usr/bin/env bash
# The window benchmark: starts Keo Burst and a peer puzzle game (sgt-samegame)
# in windows under a virtual display and prints, as medians over the runs and
# ratios against the peer measured in the same sitting:
#   launch -> first painted frame, resident memory (peak, and PSS), threads,
#   CPU over S seconds on the still main menu and in a match nobody touches,
#   press -> first changed pixel.
#
#   bench/window/run.sh [--runs N] [--seconds S] [--build DIR] [-- KEOBURST FLAGS...]
#
# Defaults: 10 runs, 10 s, build/. Flags after -- go to every Keo Burst start
# (e.g. -- --renderer opengl). Needs xvfb-run, sgt-puzzles and the kb-winprobe
# client (built with the benchmarks when libx11-dev and libxtst-dev are there).
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=10
seconds=10
build=build
extra=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

probe="$build/bench/window/kb-winprobe"
game="$build/src/app/keoburst"
peer=/usr/games/sgt-samegame
for f in "$probe" "$game" "$peer"; do
  [[ -x "$f" ]] || { echo "run.sh: $f is missing (build with benchmarks; apt-get install sgt-puzzles)" >&2; exit 2; }
done

# One virtual display for the whole sitting, large enough for the 480x800 window.
if [[ -z "${KB_WINDOW_BENCH_INNER:-}" ]]; then
  export KB_WINDOW_BENCH_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --runs "$runs" --seconds "$seconds" --build "$build" -- "${extra[@]}"
fi
export NO_AT_BRIDGE=1  # the peer's toolkit would look for an accessibility bus

data=$(mktemp -d /tmp/kb-window-bench-XXXXXX)
trap 'rm -rf "$data"' EXIT
level='{"level": 1, "mission": "score", "target": 500, "time": 300}'
# The main menu shows after a 3 s loading view; the match after a countdown.
# Press the Play button (Keo Burst) and a tile (the peer).
menu=(--settle 5000 --cpu-seconds "$seconds" --tap 0.5,0.5525 -- "$game" --seed 1 --data-dir "$data" "${extra[@]}")
match=(--settle 6000 --cpu-seconds "$seconds" -- "$game" --seed 1 --data-dir "$data" --level "$level" "${extra[@]}")
# The peer draws with cairo; GDK_GL=disable keeps GTK from loading Mesa only
# to look at the GL visuals. A fixed game whose centre tile has a neighbour
# of its colour, so the press selects a group.
peerrun=(--settle 1000 --cpu-seconds "$seconds" --tap 0.5,0.5 -- env GDK_GL=disable "$peer" '5x5c3s2#1')

# A first start of each fills the page cache and the data folder; not counted.
"$probe" --settle 0 -- "$game" --seed 1 --data-dir "$data" "${extra[@]}" >/dev/null 2>&1 || true
"$probe" --settle 0 -- env GDK_GL=disable "$peer" >/dev/null 2>&1 || true

: >"$data/game" ; : >"$data/match" ; : >"$data/peer"
for ((i = 1; i <= runs; ++i)); do
  "$probe" "${menu[@]}" 2>/dev/null >>"$data/game"
  "$probe" "${peerrun[@]}" 2>/dev/null >>"$data/peer"
  "$probe" "${match[@]}" 2>/dev/null >>"$data/match"
  echo "run $i/$runs: game $(tail -1 "$data/game")" >&2
  echo "            peer $(tail -1 "$data/peer")" >&2
  echo "           match $(tail -1 "$data/match")" >&2
done

# field FILE KEY -> the values of KEY, one a line
field() { { grep -o "$2=[0-9.]*" "$1" || true; } | cut -d= -f2; }
median() { sort -g | awk '{v[NR]=$1} END {if (NR == 0) print "nan"; else if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
maximum() { sort -g | tail -1 | grep . || echo nan; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

g_first=$(field "$data/game" first_paint_ms | median); p_first=$(field "$data/peer" first_paint_ms | median)
g_hwm=$(field "$data/game" hwm_kb | median); p_hwm=$(field "$data/peer" hwm_kb | median)
m_hwm=$(field "$data/match" hwm_kb | median)
g_pss=$(field "$data/game" pss_kb | median); p_pss=$(field "$data/peer" pss_kb | median)
g_thr=$(field "$data/game" threads | median); p_thr=$(field "$data/peer" threads | median)
g_cpu=$(field "$data/game" cpu_pct | median); p_cpu=$(field "$data/peer" cpu_pct | median)
m_cpu=$(field "$data/match" cpu_pct | median)
g_tap=$(field "$data/game" tap_ms | median); p_tap=$(field "$data/peer" tap_ms | median)
g_tapmax=$(field "$data/game" tap_ms | maximum); p_tapmax=$(field "$data/peer" tap_ms | maximum)

echo
echo "medians of $runs runs, CPU over $seconds s; peer: $peer"
echo
echo "| | Keo Burst | peer | ratio |"
echo "|---|---|---|---|"
echo "| launch → first painted frame | $g_first ms | $p_first ms | $(ratio "$g_first" "$p_first") |"
echo "| peak resident memory, main menu (PSS) | $(mb "$g_hwm") MB ($(mb "$g_pss")) | $(mb "$p_hwm") MB ($(mb "$p_pss")) | $(ratio "$g_hwm" "$p_hwm") |"
echo "| peak resident memory, in a match | $(mb "$m_hwm") MB | | $(ratio "$m_hwm" "$p_hwm") |"
echo "| threads | $g_thr | $p_thr | |"
echo "| CPU, main menu standing still | $g_cpu % of a core | $p_cpu % | |"
echo "| CPU, a match with nobody tapping | $m_cpu % of a core | $p_cpu % | |"
echo "| press → first changed pixel | $g_tap ms (max $g_tapmax) | $p_tap ms (max $p_tapmax) | $(ratio "$g_tap" "$p_tap") |"

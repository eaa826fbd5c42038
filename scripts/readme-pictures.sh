#!/usr/bin/env bash
# The README's strips of the results panel and of the world map, rendered
# headless by the game itself at half size (each frame 240x400) and set side
# by side: docs/screens-results.png and docs/screens-map.png.
#
#   scripts/readme-pictures.sh [BUILD_DIR]     default: build
#
# Each run has a fixed seed and clock, so the pictures change only when the
# game's look does. Taps sweep the board's cells as compare-dumps.sh does;
# saved progress (levels completed, gold) is written into a fresh progress.db
# with sqlite3 first. The phone pictures (docs/phone-*.png) come from
# `make web-test`, which saves them as the phone shows them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$root/build}" && pwd)/src/app/keoburst"
[[ -x $bin ]] || { echo "readme-pictures: $bin is missing: build first" >&2; exit 1; }
for tool in sqlite3 python3; do
    command -v "$tool" >/dev/null || { echo "readme-pictures: $tool is missing: run scripts/bootstrap.sh" >&2; exit 1; }
done
tmp="$(mktemp -d "${TMPDIR:-/tmp}/keoburst-pictures.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

# --- runs ------------------------------------------------------------------------
# A data folder NAME holding the given key=value pairs as saved progress.
progress() {  # name key=value...
    local dir="$tmp/$1" sql="CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
    shift
    mkdir -p "$dir"
    for pair in "$@"; do sql+="INSERT INTO kv VALUES ('${pair%%=*}', ${pair#*=});"; done
    sqlite3 "$dir/progress.db" "$sql"
}

# Taps over the board's 63 cells, one every STEP frames from FROM to TO.
sweep() {  # from to step
    local f i
    for ((f = $1; f <= $2; f += $3)); do
        i=$(((f / $3) % 63))
        echo "$f tap $((68 + (i % 7) * 57)) $((162 + (i / 7) * 57))"
    done
}

play() {  # data-folder script-file args...: one headless run at half size
    local data="$tmp/$1" script="$2"
    shift 2
    mkdir -p "$data"
    "$bin" --headless --help-seen --seed 7 --clock 2026-03-14T10:00:00 --size 240x400 --data-dir "$data" \
        --script "$script" "$@" >"$tmp/run.out" 2>&1 ||
        { echo "readme-pictures: a run failed:" >&2; tail -5 "$tmp/run.out" >&2; exit 1; }
}

# The first frame (of those dumped every 5 frames) whose dump says the clock ran out.
end_of_match() {  # data-folder level-json last-frame tap-step
    local script="$tmp/find.txt" f
    { sweep 300 "$3" "$4"; for ((f = 300; f <= $3; f += 5)); do echo "$f dump $tmp/find-$f.json"; done; echo "$3 quit"; } >"$script"
    play "$1-find" "$script" --level "$2"
    python3 - "$tmp" "$3" <<'PY'
import json, sys
tmp, last = sys.argv[1], int(sys.argv[2])
for f in range(300, last + 1, 5):
    board = json.load(open(f"{tmp}/find-{f}.json"))["board"]
    if board and board["isGameOver"]:
        print(f)
        break
else:
    sys.exit("readme-pictures: the clock never ran out")
PY
}

# One results-panel frame: the match played by the sweep (a tap every STEP
# frames), shot AFTER frames past the end of its clock.
results() {  # name level-json last-frame after [step]
    local end step="${5:-9}"
    end="$(end_of_match "$1" "$2" "$3" "$step")"
    { sweep 300 "$end" "$step"; echo "$((end + $4)) shot $tmp/$1.png"; echo "$((end + $4 + 1)) quit"; } >"$tmp/$1.txt"
    play "$1" "$tmp/$1.txt" --level "$2"
}

# --- side by side ------------------------------------------------------------------
# Joins PNG files (8-bit RGB or RGBA, as the game writes them) left to right
# into one opaque RGB picture.
join_png() {  # out in...
    python3 - "$@" <<'PY'
import struct, sys, zlib

def read(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, path
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride = zlib.decompress(idat), w * bpp
    prev, rows = bytearray(stride), []
    for y in range(h):
        at = y * (stride + 1)
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if bpp == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3))
    return w, h, rows

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

out, pictures = sys.argv[1], [read(p) for p in sys.argv[2:]]
h = pictures[0][1]
assert all(p[1] == h for p in pictures), "the frames differ in height"
w = sum(p[0] for p in pictures)
raw = b"".join(b"\0" + b"".join(p[2][y] for p in pictures) for y in range(h))
with open(out, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
PY
}

# --- the results panel: time's up and completed on level 4, level 13 failed
# with one count met, and the trophy of the final level ---------------------------
level4='{"level": 4, "mission": "score", "target": 3620, "time": 60}'
results timesup "$level4" 4200 20
results completed "$level4" 4200 150
results failed '{"level": 13, "mission": "collection", "collect": [{"kind": "DAU", "count": 77}, {"kind": "OT", "count": 62}], "time": 90}' 6000 150 30
progress final MyLevel=100
results final '{"level": 50, "mission": "score", "target": 8640, "time": 120}' 8000 150
join_png "$root/docs/screens-results.png" "$tmp"/{timesup,completed,failed,final}.png

# --- the world map: at the start, after 10 levels, after 49 (the arrow has
# brought up the next level), and the shop with too little gold ----------------------
won() {  # through: LEVELn, HIGHn and BEST for levels 1 to N, scores 10 % past each target
    python3 - "$root/assets/levels.json" "$1" <<'PY'
import json, sys
levels, through = json.load(open(sys.argv[1]))["levels"], int(sys.argv[2])
for l in levels[:through]:
    best = int(l.get("target", 3000) * 1.1)
    print(f"LEVEL{l['level']}={l['level']} HIGH{l['level']}={best}", end=" ")
print(f"BEST={through} THE_FIRST=1 Gold=5")
PY
}
map_shot() {  # name script-lines
    printf '%s\n' "$2" "$3 shot $tmp/$1.png" "$(($3 + 1)) quit" >"$tmp/$1.txt"
    play "$1" "$tmp/$1.txt"
}
progress start
map_shot start "2 back
4 press GoMap" 60
# shellcheck disable=SC2046
progress ten $(won 10)
map_shot ten "2 back
4 press GoMap" 60
# shellcheck disable=SC2046
progress late $(won 49)
map_shot late "2 back
4 press GoMap
20 press MissionViewDown" 120
progress poor THE_FIRST=1 Gold=1
map_shot poor "2 back
4 press GoMap
10 press Level1
40 press BoosterX2" 60
join_png "$root/docs/screens-map.png" "$tmp"/{start,ten,late,poor}.png
echo "readme-pictures: docs/screens-results.png and docs/screens-map.png written"

#!/usr/bin/env bash
# The shipped sound folder (the web build's and the package's): the long
# clips (music) as Ogg Vorbis, which the game takes before a WAV file, the
# short ones as they are.
#   scripts/pack-sounds.sh IN_DIR OUT_DIR
set -euo pipefail
in=$1 out=$2
command -v oggenc >/dev/null || { echo "pack-sounds: oggenc is missing: run scripts/bootstrap.sh" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
for wav in "$in"/*.wav; do
  name=$(basename "$wav" .wav)
  if (( $(stat -c %s "$wav") > 256 * 1024 )); then
    oggenc -Q -q 3 -o "$out/$name.ogg" "$wav"
  else
    cp "$wav" "$out/$name.wav"
  fi
done

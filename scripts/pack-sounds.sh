#!/usr/bin/env bash
# The shipped sound folder (the web build's and the package's): the long
# clips as Ogg Vorbis, which the game takes before a WAV file, the short
# ones as they are. The music (a minute and a half a track) is encoded at
# quality 0 (about 64 kbit/s) to keep the package and the download small,
# the long effects at quality 3. A fixed stream serial number keeps the
# files the same from build to build (oggenc draws one at random otherwise).
# --web (the web build) encodes every clip: there the download counts for
# more than a short clip's decoding (the clips come to 0.10 MB from 0.43 MB).
#   scripts/pack-sounds.sh [--web] IN_DIR OUT_DIR
set -euo pipefail
every=0
if [[ ${1:-} == --web ]]; then every=1; shift; fi
in=$1 out=$2
command -v oggenc >/dev/null || { echo "pack-sounds: oggenc is missing: run scripts/bootstrap.sh" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
for wav in "$in"/*.wav; do
  name=$(basename "$wav" .wav)
  case $name in
    mainmenu_* | background_*) oggenc -Q -q 0 -s 1 -o "$out/$name.ogg" "$wav" ;;
    *) if (( every || $(stat -c %s "$wav") > 256 * 1024 )); then
         oggenc -Q -q 3 -s 1 -o "$out/$name.ogg" "$wav"
       else
         cp "$wav" "$out/$name.wav"
       fi ;;
  esac
done

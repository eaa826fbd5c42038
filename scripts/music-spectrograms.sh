#!/usr/bin/env bash
# Spectrograms of the four music tracks, as docs/music-<name>.png (sox).
#   scripts/music-spectrograms.sh [SOUNDS_DIR]   default build/generated/sounds
set -euo pipefail
dir=${1:-build/generated/sounds}
command -v sox >/dev/null || { echo "music-spectrograms: sox is missing: run scripts/bootstrap.sh" >&2; exit 1; }
for name in mainmenu_morning mainmenu_night background_morning background_night; do
  wav="$dir/$name.wav"
  [[ -f $wav ]] || { echo "music-spectrograms: $wav is missing: build first" >&2; exit 1; }
  # Both channels summed, 0-11 kHz, 80 dB of range; the time axis in seconds.
  sox "$wav" -n remix - rate 22050 spectrogram -x 1600 -y 400 -z 80 -t "$name" -c "Keo Burst" -o "docs/music-$name.png"
done

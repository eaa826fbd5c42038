#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Keo Burst need.
# Only missing packages are installed; as root directly, otherwise through sudo.
#   --ci    also a virtual display, the packaging checks and clang-format (CI)
#   --web   also the web toolchain: Emscripten, Chromium for the browser test,
#           and the source package lists for scripts/web-deps.sh
#   --fuzz  also clang 14 with libFuzzer and its sanitizer runtimes (make fuzz;
#           --ci includes them)
# Any of them may be given.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libcli11-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libstb-dev  # stb_vorbis: the mixer decodes Ogg Vorbis clips with it
  vorbis-tools  # oggenc: the shipped music is compressed to Ogg Vorbis
  libfluidsynth-dev fluid-soundfont-gm  # tools/synth plays the music's scores with a General MIDI SoundFont
  libsndfile1-dev  # tools/synth writes and reads its WAV files through libsndfile
  sox  # scripts/music-spectrograms.sh draws the music's spectrograms in docs/
  sqlite3 python3  # scripts/readme-pictures.sh seeds saved progress and sets the README strips side by side
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev
  fonts-dejavu-core xdg-utils
  fonttools  # pyftsubset: the web build's cut of the fonts for its first screens (cmake/font_cut.cmake)
  gnuplot-nox  # keoburst-sim draws its win-rate chart with it
  libx11-dev libxtst-dev  # the window benchmark's X11 client (bench/window)
  # keoburst-server: PostgreSQL's client library and the server itself (make
  # server and the server's tests start a throw-away cluster), OpenSSL for
  # tokens and digests, wrk for the load test
  libpq-dev postgresql libssl-dev wrk
)
web=0
for arg in "$@"; do
  case "$arg" in
    # A virtual display for the window tests; the package checks of the install test.
    # With the CI run, clang with libFuzzer and the sanitizer runtimes for the fuzz targets.
    --ci) packages+=(xvfb xauth dpkg-dev file lintian appstream desktop-file-utils clang-format
                     clang-14 libclang-rt-14-dev libfuzzer-14-dev) ;;
    --fuzz) packages+=(clang-14 libclang-rt-14-dev libfuzzer-14-dev) ;;
    # emcc, the browser, apt-get source (dpkg-dev), SQLite's amalgamation (tcl),
    # compressed sizes (brotli).
    --web) web=1; packages+=(emscripten chromium dpkg-dev tcl brotli fonts-dejavu-core) ;;
    *) echo "bootstrap: unknown option $arg (--ci, --web, --fuzz)" >&2; exit 2 ;;
  esac
done

if [[ $(id -u) -eq 0 ]]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  sudo_cmd=(false)
fi

# apt-get source needs the deb-src entries of the archive the machine uses.
# Debian 12 keeps them in deb822 form; older setups in sources.list.
sources_changed=0
if (( web )); then
  deb822=/etc/apt/sources.list.d/debian.sources
  if [[ -f $deb822 ]] && grep -q '^Types: deb$' "$deb822"; then
    "${sudo_cmd[@]}" sed -i 's/^Types: deb$/Types: deb deb-src/' "$deb822"
    sources_changed=1
  elif [[ -f /etc/apt/sources.list ]] && ! grep -q '^deb-src ' /etc/apt/sources.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | "${sudo_cmd[@]}" tee -a /etc/apt/sources.list >/dev/null
    sources_changed=1
  fi
  # npm comes with the node that is there; Debian's npm only where there is none.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 && $sources_changed -eq 0 ]]; then
  exit 0
fi

if [[ ${sudo_cmd[0]:-} == false ]]; then
  echo "bootstrap: missing packages and no way to install them; run as root:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "bootstrap: installing ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

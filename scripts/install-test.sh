#!/usr/bin/env bash
# The install test: builds the Debian package (preset "package"), checks it
# (dependencies, lintian, the desktop file, the AppStream metadata, that apt
# can resolve it), unpacks it into a temporary root and plays a short match
# with the unpacked binary (tests/app/installed_e2e_test).
# Needs scripts/bootstrap.sh --ci, and the default build for the test binary.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

cmake --preset package >/dev/null
cmake --build --preset package -j "$jobs"
rm -f build-package/keoburst_*.deb
cpack --preset package >/dev/null
deb=$(ls build-package/keoburst_*.deb)
echo "install-test: $deb, $(du -k "$deb" | cut -f1) KiB"

depends=$(dpkg-deb -f "$deb" Depends)
echo "install-test: Depends: $depends"
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsqlite3-0 libcurl4 fonts-dejavu-core; do
  [[ $depends == *"$lib"* ]] || { echo "install-test: $lib is missing from Depends" >&2; exit 1; }
done
# Every dependency is one the archive can satisfy (nothing is installed).
apt-get install --simulate -qq "./$deb" >/dev/null

# Lintian: errors and warnings fail; the tags in packaging/lintian-suppressed
# are explained there.
lintian --fail-on error,warning --suppress-tags-from-file packaging/lintian-suppressed "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null

test_bin=build/tests/app/installed_e2e_test
[[ -x $test_bin ]] || { cmake --preset default >/dev/null && cmake --build build -j "$jobs" --target installed_e2e_test; }
KEOBURST_INSTALLED_BIN="$root/usr/games/keoburst" timeout 300 "$test_bin"
echo "install-test: the unpacked package plays"

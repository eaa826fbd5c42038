#!/usr/bin/env bash
# The server's Debian package: build-package/keoburst-server_VERSION_ARCH.deb
# with /usr/sbin/keoburst-server, its level set in /usr/share/keoburst-server,
# a systemd unit (its own user, sandboxed) and /etc/default/keoburst-server;
# checked with lintian. Needs scripts/bootstrap.sh --ci (dpkg-dev, lintian).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
cmake --preset package >/dev/null
cmake --build build-package -j "$jobs" --target keoburst-server
version=$(sed -n 's/^project(KeoBurst VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
date=$(sed -n 's/^set(KEOBURST_RELEASE_DATE \([0-9-]*\))/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
root=build-package/server-root
rm -rf "$root"
DESTDIR="$PWD/$root" cmake --install build-package --component server >/dev/null
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/sbin/keoburst-server"
install -D -m 0644 packaging/server/keoburst-server.service "$root/lib/systemd/system/keoburst-server.service"
install -D -m 0644 packaging/server/default "$root/etc/default/keoburst-server"
install -D -m 0644 packaging/copyright "$root/usr/share/doc/keoburst-server/copyright"
install -d "$root/usr/share/man/man8"
gzip -9 -n -c packaging/server/keoburst-server.8 >"$root/usr/share/man/man8/keoburst-server.8.gz"
printf 'keoburst-server (%s) unstable; urgency=medium\n\n  * The leaderboard server.\n\n -- %s  %s\n' \
  "$version" "Keo Burst developers <packages@keoburst.org>" "$(date -u -R -d "$date 12:00:00")" |
  gzip -9 -n >"$root/usr/share/doc/keoburst-server/changelog.Debian.gz"
chmod 0644 "$root/usr/share/man/man8/keoburst-server.8.gz" "$root/usr/share/doc/keoburst-server/changelog.Debian.gz"

mkdir -p "$root/DEBIAN"
install -m 0755 packaging/server/postinst packaging/server/prerm packaging/server/postrm "$root/DEBIAN/"
echo /etc/default/keoburst-server >"$root/DEBIAN/conffiles"
# Library dependencies as dpkg-shlibdeps finds them.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian"
touch "$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "$OLDPWD/$root/usr/sbin/keoburst-server" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<CONTROL
Package: keoburst-server
Version: $version
Architecture: $arch
Maintainer: Keo Burst developers <packages@keoburst.org>
Installed-Size: $size
Depends: $depends, adduser
Recommends: postgresql (>= 15)
Section: games
Priority: optional
Homepage: https://keoburst.org
Description: leaderboard server of the Keo Burst puzzle game
 The global leaderboard of Keo Burst: players, match tickets, results that
 are replayed on the server's own level set before they count, boards of the
 best verified scores with exact ranks, and a folder of content for the game.
 It stores everything in PostgreSQL.
CONTROL
find "$root" -type d -exec chmod 0755 {} +
deb=build-package/keoburst-server_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "server-package: $deb, $(du -k "$deb" | cut -f1) KiB; Depends: $depends"
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --suppress-tags-from-file packaging/server/lintian-suppressed "$deb"
fi

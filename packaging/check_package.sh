#!/usr/bin/env bash
# The package as a user gets it: packed from BUILD_DIR, checked by lintian,
# unpacked and started through its launcher in a home of its own. Fails when
# lintian reports an error, a manual page or a document is missing, the
# launcher leaves a runnable copy in the home, or the tree's A-share
# addresses do not name the sandbox the launcher started.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb="$(ls "$work"/out/velmora_*.deb)"
lintian --fail-on error "$deb"

listing="$(dpkg-deb -c "$deb")"
for f in ./usr/share/doc/velmora/copyright ./usr/share/doc/velmora/changelog.gz ./usr/share/man/man1/velmora.1.gz \
  ./usr/share/man/man1/velmora-cli.1.gz ./usr/share/man/man1/velmora-sandbox.1.gz ./usr/lib/velmora/bin/velmora \
  ./usr/lib/velmora/update/PackageManaged; do
  grep -q " $f\$" <<<"$listing" || { echo "missing in the package: $f" >&2; exit 1; }
done

dpkg-deb -x "$deb" "$work/root"
home="$work/home"
mkdir -p "$home"
out="$(HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" \
  QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/velmora" --version)"
[ "$out" = "velmora $(dpkg-deb -f "$deb" Version)" ] || { echo "launcher --version said: $out" >&2; exit 1; }
runnable="$(find "$home" -type f -perm /111)"
[ -z "$runnable" ] || { echo "runnable copies in the home: $runnable" >&2; exit 1; }
tree="$home/.local/share/Velmora/install"
http="$(grep -o '"http":[0-9]*' "$home/.local/share/Velmora/sandbox-ports.json" | cut -d: -f2)"
grep -q "^AMarketListUrl=http://127.0.0.1:$http/" "$tree/bin/Config.ini" ||
  { echo "A-share list address does not name the sandbox's port $http" >&2; exit 1; }
echo "package ok: $(basename "$deb")"

#!/usr/bin/env bash
# Builds the installable package: a release build without tests or test
# hooks, then CPack, then lintian. Prints the path of
# build/release/velmora_<version>_<arch>.deb.
# Install it with: apt install ./build/release/velmora_*.deb
# The maintainer field comes from DEBFULLNAME and DEBEMAIL when both are set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The packaging tools: manual pages from --help, and the package's checker.
tools=(help2man lintian)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
maintainer=()
if [ -n "${DEBFULLNAME:-}" ] && [ -n "${DEBEMAIL:-}" ]; then
  maintainer=(-DVELMORA_MAINTAINER="$DEBFULLNAME <$DEBEMAIL>")
fi
cmake --preset release "${maintainer[@]}" >/dev/null
cmake --build --preset release -j "$(nproc)"
(cd build/release && cpack -G DEB >/dev/null)
deb="$(ls build/release/velmora_*.deb)"
lintian --fail-on error "$deb" >&2
echo "$deb"

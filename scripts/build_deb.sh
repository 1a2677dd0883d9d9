#!/usr/bin/env bash
# Builds the installable package: a release build without tests or test
# hooks, then CPack. Prints the path of build/release/velmora_<version>_<arch>.deb.
# Install it with: apt install ./build/release/velmora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
(cd build/release && cpack -G DEB >/dev/null)
ls build/release/velmora_*.deb

#!/usr/bin/env bash
# velmora: starts the client from the user's own install tree. The packaged
# tree is read-only and shared; the client writes beside its program
# (Config.ini, the server lists, usr/), so every user gets a tree of their own
# under $XDG_DATA_HOME/Velmora/install, made on first start (with its own
# container key) and refreshed from the package on every start.
set -euo pipefail
shipped="$(cd "$(dirname "$(readlink -f "$0")")/../lib/velmora" && pwd)"
tree="${XDG_DATA_HOME:-$HOME/.local/share}/Velmora/install"
mkdir -p "$tree"
chmod 700 "$tree"
bash "$shipped/make_install_tree.sh" "$shipped" "$tree" "${VELMORA_GATEWAY_PORT:-17000}" >/dev/null
exec "$tree/bin/velmora" "$@"

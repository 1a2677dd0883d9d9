#!/usr/bin/env bash
# velmora: starts the packaged client. The programs run from /usr/lib/velmora;
# what the user writes (Config.ini with its own container key, the server
# lists, usr/, data/) lives in a tree of their own under
# $XDG_DATA_HOME/Velmora/install, which the client is told with
# VELMORA_USER_ROOT. Like ./run, it starts the local sandbox (on free ports
# when the usual ones are taken) and points the server lists, the quote-only
# entry and the A-share HTTP, SOAP and K-line addresses at it; the sandbox
# ends with the client. VELMORA_NO_SANDBOX=1 starts the client alone.
set -euo pipefail
shipped="$(cd "$(dirname "$(readlink -f "$0")")/../lib/velmora" && pwd)"
data="${XDG_DATA_HOME:-$HOME/.local/share}/Velmora"
tree="$data/install"
mkdir -p "$tree"
chmod 700 "$data" "$tree"
sandbox="$(dirname "$(readlink -f "$0")")/velmora-sandbox"
gateway="${VELMORA_GATEWAY_PORT:-17000}"
http=17080
soap=17081

# The tree (and its Config.ini, whose passphrase the sandbox shares) first.
bash "$shipped/make_install_tree.sh" "$shipped" "$tree" "$gateway" "$http" "$soap" >/dev/null

sandbox_state="$data/sandbox-state"
sandbox_tree="$tree"
ports="$data/sandbox-ports.json"
source "$shipped/sandbox_ports.sh"
trap stop_sandbox EXIT
trap 'exit 130' INT TERM

if [ "${VELMORA_NO_SANDBOX:-0}" != 1 ] && [ -x "$sandbox" ]; then
  if start_sandbox --gateway-port "$gateway" --http-port "$http" ||
    start_sandbox --gateway-port 0 --admin-port 0 --base-port 0 --http-port 0 --soap-port 0; then
    gateway="$(port_of gateway)"
    http="$(port_of http)"
    soap="$(port_of soap)"
    bash "$shipped/make_install_tree.sh" "$shipped" "$tree" "$gateway" "$http" "$soap" >/dev/null
    point_kline_at_sandbox
  else
    echo "velmora: velmora-sandbox did not start ($(tail -n 1 "$ports.err" 2>/dev/null)); starting the client alone." >&2
  fi
fi

# SIGINT and SIGTERM go to the client, which ends in order; the sandbox
# follows it.
VELMORA_USER_ROOT="$tree" "$shipped/bin/velmora" "$@" &
client_pid=$!
trap 'kill -TERM "$client_pid" 2>/dev/null || true' INT TERM
status=0
while kill -0 "$client_pid" 2>/dev/null; do
  if wait "$client_pid"; then status=0; else status=$?; fi
done
exit "$status"

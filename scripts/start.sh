#!/usr/bin/env bash
# Started by ./run after the build: starts the local sandbox (when it is
# built), on free ports when 17000 is taken, lays out the install tree that
# points at it, then the client; stops the sandbox when the client ends.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${VELMORA_BUILD_DIR:-build/dev}"
root="${VELMORA_INSTALL_TREE:-build/install-tree}"
port=17000
# The HTTP quote and calendar services; Config.ini's service addresses name it.
http_port=17080

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): run 'xvfb-run ./run', or use velmora-cli without a GUI."
  exit 1
fi

sandbox="$build/sandbox/velmora-sandbox"
sandbox_state="build/sandbox-state"
sandbox_tree="$root"
ports="$root/sandbox-ports.json"
source scripts/sandbox_ports.sh
trap stop_sandbox EXIT
trap 'exit 130' INT TERM

soap_port=17081
# The sandbox reads the services' passphrase from the tree's Config.ini: it must exist first.
bash scripts/make_install_tree.sh "$build" "$root" "$port" "$http_port" "$soap_port" > /dev/null

if [ -x "$sandbox" ]; then
  mkdir -p "$sandbox_state" "$root"
  # The usual ports first; when some are taken (another sandbox, another
  # program), the gateway keeps 17000 if it can and the rest are picked free.
  if start_sandbox --gateway-port "$port" --http-port "$http_port" ||
    start_sandbox --gateway-port "$port" --admin-port 0 --base-port 0 --http-port 0 --soap-port 0 ||
    start_sandbox --gateway-port 0 --admin-port 0 --base-port 0 --http-port 0 --soap-port 0; then
    chosen="$(port_of gateway)"
    http_port="$(port_of http)"
    if [ "$chosen" != "$port" ]; then
      echo "Port $port is taken: the sandbox's login gateway listens on 127.0.0.1:$chosen instead;"
      echo "the server lists and the quote-only entry of $root/bin/Config.ini point there."
      port="$chosen"
    fi
    soap_port="$(port_of soap)"
    echo "Sandbox: $(head -n 1 "$ports")"
    echo "Demo accounts: customer \"demo\" / \"demo123\"; operator \"operator\" / \"operator123\"."
  else
    echo "velmora-sandbox did not start ($(tail -n 1 "$ports.err" 2>/dev/null)); starting the client alone." >&2
  fi
else
  echo "velmora-sandbox is not built; the client starts without a local brokerage."
fi

bash scripts/make_install_tree.sh "$build" "$root" "$port" "$http_port" "$soap_port"

# The local services follow the sandbox's ports too.
if [ -n "$sandbox_pid" ]; then point_kline_at_sandbox; fi

status=0
"$root/bin/velmora" "$@" || status=$?
exit "$status"

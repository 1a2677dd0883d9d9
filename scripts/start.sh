#!/usr/bin/env bash
# Started by ./run after the build: lays out the install tree, starts the
# local sandbox (when it is built) and then the client; stops the sandbox
# when the client ends.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${VELMORA_BUILD_DIR:-build/dev}"
root="${VELMORA_INSTALL_TREE:-build/install-tree}"
port=17000

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): run 'xvfb-run ./run', or use velmora-cli without a GUI."
  exit 1
fi

bash scripts/make_install_tree.sh "$build" "$root" "$port"

sandbox="$build/sandbox/velmora-sandbox"
sandbox_pid=""
stop_sandbox() {
  if [ -n "$sandbox_pid" ] && kill -0 "$sandbox_pid" 2>/dev/null; then
    kill -TERM "$sandbox_pid" 2>/dev/null || true
    wait "$sandbox_pid" 2>/dev/null || true
  fi
}
trap stop_sandbox EXIT
trap 'exit 130' INT TERM

if [ -x "$sandbox" ]; then
  state="build/sandbox-state"
  mkdir -p "$state"
  ports="$root/sandbox-ports.json"
  : > "$ports"
  "$sandbox" --state-dir "$state" --gateway-port "$port" > "$ports" &
  sandbox_pid=$!
  # The first line lists the ports once every server listens.
  for _ in $(seq 1 100); do
    if [ -s "$ports" ] || ! kill -0 "$sandbox_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if ! kill -0 "$sandbox_pid" 2>/dev/null; then
    echo "velmora-sandbox did not start (is port $port taken?); starting the client alone." >&2
    sandbox_pid=""
  else
    echo "Sandbox: $(head -n 1 "$ports")"
    echo "Demo accounts: customer \"demo\" / \"demo123\"; operator \"operator\" / \"operator123\"."
  fi
else
  echo "velmora-sandbox is not built; the client starts without a local brokerage."
fi

status=0
"$root/bin/velmora" "$@" || status=$?
exit "$status"

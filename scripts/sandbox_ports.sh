# Sourced by ./run's start script and by the packaged launcher: starts the
# local sandbox on the ports a caller asks for, reads back the ports it took,
# and points the tree's K-line addresses at it.
# The caller sets: sandbox (the program), sandbox_state (its state folder),
# sandbox_tree (the install tree whose Config.ini it shares) and ports (the
# file the sandbox lists its ports in).

sandbox_pid=""
stop_sandbox() {
  if [ -n "$sandbox_pid" ] && kill -0 "$sandbox_pid" 2>/dev/null; then
    kill -TERM "$sandbox_pid" 2>/dev/null || true
    wait "$sandbox_pid" 2>/dev/null || true
  fi
}

# Starts the sandbox with the given port flags; true once every server listens.
start_sandbox() {
  : >"$ports"
  "$sandbox" --state-dir "$sandbox_state" --service-config "$sandbox_tree/bin/Config.ini" \
    --release-dir "$sandbox_tree/release" "$@" >"$ports" 2>"$ports.err" &
  sandbox_pid=$!
  # The first line lists the ports once every server listens.
  for _ in $(seq 1 100); do
    if [ -s "$ports" ] || ! kill -0 "$sandbox_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ -s "$ports" ] && kill -0 "$sandbox_pid" 2>/dev/null; then return 0; fi
  stop_sandbox
  sandbox_pid=""
  return 1
}

# The port of one of the sandbox's servers ("gateway", "http", "soap", "kline"...).
port_of() { grep -o "\"$1\":[0-9]*" "$ports" | head -n 1 | cut -d: -f2; }

# The tree's K-line service addresses name the sandbox's K-line port.
point_kline_at_sandbox() {
  local kline
  kline="$(port_of kline)"
  if [ -n "$kline" ]; then
    sed -i -E "s#^(KLineSoapUrl(Real|Analog))=http://127\.0\.0\.1:[0-9]+/#\1=http://127.0.0.1:${kline}/#" \
      "$sandbox_tree/bin/Config.ini"
  fi
}

#!/usr/bin/env bash
# Lays out an install tree from a build folder:
#   ROOT/bin     velmora, Config.ini, ServerList_real.ini, ServerList_analog.ini
#   ROOT/test    pingwell (its arranged lists appear here)
#   ROOT/usr  ROOT/data  ROOT/update
# Config.ini is made once per tree, with a random container key and service
# passphrase, and kept afterwards (the user's trading mode lives in it). The
# server lists are written again on every run, encrypted with that key, and
# point at the local sandbox's login gateway.
# BUILD_DIR is a build folder (programs in apps/NAME/NAME) or an installed
# package tree (bin/, update/, test/, tools/), which the packaged launcher uses.
# HTTP_PORT is the sandbox's quote and calendar services, SOAP_PORT its time
# service and deployment pages (update list, usage statistics): 17080 and
# 17081 unless ./run had to pick others.
# Usage: scripts/make_install_tree.sh BUILD_DIR ROOT [GATEWAY_PORT [HTTP_PORT [SOAP_PORT]]]
set -euo pipefail
build="${1:?usage: make_install_tree.sh BUILD_DIR ROOT [GATEWAY_PORT [HTTP_PORT [SOAP_PORT]]]}"
root="${2:?usage: make_install_tree.sh BUILD_DIR ROOT [GATEWAY_PORT [HTTP_PORT [SOAP_PORT]]]}"
port="${3:-17000}"
http_port="${4:-17080}"
soap="${5:-17081}"

# A program of the build folder, or of the installed tree's folder $2.
program() {
  if [ -x "$build/apps/$1/$1" ]; then echo "$build/apps/$1/$1"; else echo "$build/$2/$1"; fi
}
tool="$(program velmora-tool tools)"
for program in "$(program velmora bin)" "$(program pingwell test)" "$tool"; do
  if [ ! -x "$program" ]; then
    echo "make_install_tree: $program is not built" >&2
    exit 1
  fi
done

mkdir -p "$root/bin" "$root/test" "$root/usr" "$root/data" "$root/update" "$root/release"
if [ -x "$build/apps/velmora/velmora" ]; then
  # A build folder: the tree is a whole installation. Copies, not links: the
  # client finds its folders from its own real path.
  install -m 755 "$(program velmora bin)" "$root/bin/velmora"
  install -m 755 "$(program pingwell test)" "$root/test/pingwell"
  if [ -x "$(program horavel bin)" ]; then install -m 755 "$(program horavel bin)" "$root/bin/horavel"; fi
  if [ -x "$(program velmora-update update)" ]; then
    install -m 755 "$(program velmora-update update)" "$root/update/velmora-update"
  fi
else
  # The package's programs run from the package (VELMORA_USER_ROOT names this
  # tree); the tree holds only what the user writes. Copies that earlier
  # launchers made go, so that removing the package leaves nothing to run.
  rm -f "$root/bin/velmora" "$root/bin/horavel" "$root/test/pingwell" "$root/update/velmora-update"
fi

config="$root/bin/Config.ini"
if [ ! -f "$config" ]; then
  key="$(od -An -tx1 -N32 /dev/urandom | tr -d ' \n')"
  passphrase="$(head -c 256 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 12)"
  umask 077
  cat > "$config" <<CONFIG
[trade]
market=analog
[testnet]
true_needtest=1
analog_needtest=1
[Update]
UpdateListUrl=http://127.0.0.1:17081/update/UpdateList.ini
[system]
AMarketListUrl=http://127.0.0.1:17080/services/sharesListAll
AmarketRealtimeUrl=http://127.0.0.1:17080/services/sharesTimely
AmarketHistoryUrl=http://127.0.0.1:17080/services/sharesKData
CalendarServiceUrl=http://127.0.0.1:17080
KLineSoapUrlReal=http://127.0.0.1:17082/server.cgi
KLineSoapUrlAnalog=http://127.0.0.1:17082/server.cgi
TimeServiceUrl=http://127.0.0.1:17081/time.wsdl
StatisticsHost=127.0.0.1:17081
[login]
QuoteOnlyServer=127.0.0.1:${port}:QX27PLWNTA4K
[security]
ContainerKey=${key}
ServicePassphrase=${passphrase}
ServiceTokenType=velmora
[desk]
ConfirmCloseAll=1
ConfirmCancelAll=1
CONFIG
fi

# The gateway port may change from run to run (./run picks a free one when
# 17000 is taken): a quote-only entry on this machine follows it.
sed -i "s|^QuoteOnlyServer=127\.0\.0\.1:[0-9]*:|QuoteOnlyServer=127.0.0.1:${port}:|" "$config"
# So may the port of the sandbox's HTTP quote and calendar services.
sed -i -E "s#^((AMarketListUrl|AmarketRealtimeUrl|AmarketHistoryUrl|CalendarServiceUrl)=http://127\.0\.0\.1:)[0-9]+#\1${http_port}#" "$config"
# So do the sandbox's time service, update list and statistics endpoint.
sed -i -e "s|^TimeServiceUrl=http://127\.0\.0\.1:[0-9]*/|TimeServiceUrl=http://127.0.0.1:${soap}/|" \
  -e "s|^UpdateListUrl=http://127\.0\.0\.1:[0-9]*/|UpdateListUrl=http://127.0.0.1:${soap}/|" \
  -e "s|^StatisticsHost=127\.0\.0\.1:[0-9]*|StatisticsHost=127.0.0.1:${soap}|" "$config"

"$tool" serverlist --config "$config" "$root/bin/ServerList_real.ini" \
  "sandbox-real-1,本地沙盒 实盘一:127.0.0.1:${port}" "sandbox-real-2,本地沙盒 实盘二:localhost:${port}"
"$tool" serverlist --config "$config" "$root/bin/ServerList_analog.ini" \
  "sandbox-analog-1,本地沙盒 模拟一:127.0.0.1:${port}" "sandbox-analog-2,本地沙盒 模拟二:localhost:${port}"

# The installed release and the one the local sandbox publishes (started with
# --release-dir ROOT/release): the same version, so the check says "up to date".
[ -f "$root/update/UpdateList.ini" ] || printf '[update]\nVersion=1\n' > "$root/update/UpdateList.ini"
printf '[update]\nVersion=1\n' > "$root/release/UpdateList.ini"

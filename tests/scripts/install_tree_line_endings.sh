#!/usr/bin/env bash
# make_install_tree.sh moves the ports of a Config.ini whatever its line
# endings (an editor or an earlier client may have written CRLF) and keeps them.
# Usage: install_tree_line_endings.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bash "$source/scripts/make_install_tree.sh" "$build" "$work/tree" 17000 17080 17081 >/dev/null
sed -i 's/$/\r/' "$work/tree/bin/Config.ini"
bash "$source/scripts/make_install_tree.sh" "$build" "$work/tree" 18000 18080 18081 >/dev/null
config="$work/tree/bin/Config.ini"
for line in 'QuoteOnlyServer=127.0.0.1:18000:' 'AMarketListUrl=http://127.0.0.1:18080/' \
  'TimeServiceUrl=http://127.0.0.1:18081/' 'UpdateListUrl=http://127.0.0.1:18081/' 'StatisticsHost=127.0.0.1:18081'; do
  grep -q "^$line" "$config" || { echo "not moved: $line" >&2; exit 1; }
done
if grep -qv $'\r$' "$config"; then
  echo "a line lost its CRLF ending" >&2
  exit 1
fi

#!/bin/sh
# The drop storm of the reconnect work: 1000 drops over every role of an
# operator's login while an order goes out every 50 ms; prints the counts
# (drop_storm ... line) and fails when a client order state differs from
# the server's. Usage: scripts/drop_storm.sh [DROPS] [BUILD_DIR]
set -eu
drops=${1:-1000}
build=${2:-build/ci}
VELMORA_DROP_STORM_DROPS=$drops exec "$build/tests/integration_tests" \
  --gtest_filter='DropStorm.*' --gtest_color=no

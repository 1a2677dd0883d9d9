#!/usr/bin/env bash
# Started by ./run after the build. Until the GUI and the sandbox exist it
# says what is there.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Built: $(ls build/dev/apps/*/ 2>/dev/null | grep -v -E 'CMake|cmake|\.a$|Makefile' | tr '\n' ' ')"
echo "The GUI and the sandbox are not built yet; try: build/dev/apps/velmora-tool/velmora-tool --help"

#!/usr/bin/env bash
# Installs what is missing, builds the headless driver in Release and runs it.
# The build folder, build/release, is the one ./test.sh builds its Release
# stage in, with the same settings: each command reuses what the other built.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRENDOL_TESTS=OFF -DTAVRENDOL_BENCH=ON >/dev/null
cmake --build build/release --target tavrendol-driver
exec build/release/driver/tavrendol-driver

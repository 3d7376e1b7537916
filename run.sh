#!/usr/bin/env bash
# Installs what is missing, builds the headless driver in Release and runs it.
# The build folder, build/release, is the one ./test.sh builds its Release
# stage in, with the same settings: each command reuses what the other built.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRENDOL_TESTS=OFF -DTAVRENDOL_BENCH=ON >/dev/null
if ninja -C build/release -t targets all | grep -q '^tavrendol-driver:'; then
  cmake --build build/release --target tavrendol-driver
  exec build/release/driver/tavrendol-driver
fi
# No driver yet: build the engine's libraries, not the benchmarks.
mapfile -t libraries < <(ninja -C build/release -t targets all | sed -n 's/^\(tavrendol_[a-z_]*\): phony$/\1/p')
cmake --build build/release --target "${libraries[@]}"
echo "run.sh: the engine is built; the headless driver is not built yet"

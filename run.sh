#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the headless driver.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRENDOL_TESTS=OFF >/dev/null
cmake --build build/release
if [[ -x build/release/driver/tavrendol-driver ]]; then
  exec build/release/driver/tavrendol-driver
else
  echo "run.sh: the engine is built; the headless driver is not built yet"
fi

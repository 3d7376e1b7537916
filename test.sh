#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test through CTest, then gives each
# fuzz target a short bounded run on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
python3 scripts/check_layering.py

jobs=$(nproc)
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRENDOL_SANITIZE=ON -DTAVRENDOL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1" >/dev/null
cmake --build build/sanitize -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

# Fuzzing: a clang build of its own, each target for a bounded time.
fuzz_seconds=${TAVRENDOL_FUZZ_SECONDS:-30}
if compgen -G "fuzz/fuzz_*.cpp" >/dev/null; then
  CC=clang-16 CXX=clang++-16 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRENDOL_FUZZ=ON >/dev/null
  cmake --build build/fuzz -j "$jobs"
  for source in fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    [[ -d fuzz/corpus/$name ]] && cp -n fuzz/corpus/$name/* "$corpus"/ 2>/dev/null || true
    echo "fuzzing $name for ${fuzz_seconds}s"
    build/fuzz/fuzz/"$name" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" 2>build/fuzz/$name.log \
      || { tail -50 build/fuzz/$name.log; exit 1; }
  done
fi
echo "test.sh: all tests passed"

#!/usr/bin/env bash
# The CI entry. Installs what is missing, then:
#   1. builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs
#      every test through CTest;
#   2. builds Release with the benchmarks (build/release, the folder run.sh
#      uses too), requires it to be free of compiler warnings, and runs each
#      benchmark program once for a token time: a smoke run, no figures judged;
#   3. gives the libFuzzer targets a bounded run on their seed corpora, the
#      TAVRENDOL_FUZZ_SECONDS budget (default 60; 0 skips fuzzing) shared
#      among them.
# Each stage's full output goes to a log under build/; the end is a short
# summary. Exits non-zero when anything failed.
set -euo pipefail
cd "$(dirname "$0")"
started=$SECONDS
./scripts/setup.sh
python3 scripts/check_layering.py

jobs=$(nproc)
failed=0
summary=()

# Runs a command with its output in a log; on failure shows the log's end and
# stops the whole run.
logged() {
  local log=$1
  shift
  mkdir -p "$(dirname "$log")"
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "test.sh: failed: $*"
    echo "test.sh: the whole output is in $log"
    exit 1
  fi
}

elapsed() {
  local s=$(($2 - $1))
  printf '%dm%02ds' $((s / 60)) $((s % 60))
}

# ---- 1. Sanitizer build and tests -----------------------------------------
stage=$SECONDS
echo "test.sh: building with sanitizers (log: build/sanitize/build.log)"
# Line tables are all a sanitizer's report needs; full debug information
# made this build a quarter slower.
logged build/sanitize/build.log cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTAVRENDOL_SANITIZE=ON -DTAVRENDOL_BENCH=OFF -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1"
logged build/sanitize/build.log cmake --build build/sanitize -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "test.sh: running the tests (log: build/sanitize/ctest.log)"
junit=$PWD/build/sanitize/ctest-junit.xml
rm -f "$junit"
ctest_ok=1
ctest --test-dir build/sanitize -j "$jobs" --output-junit "$junit" >build/sanitize/ctest.log 2>&1 || ctest_ok=0
summary+=("tests with sanitizers ($(elapsed "$stage" "$SECONDS")):")
if [[ -f $junit ]]; then
  labels=$(python3 scripts/test_summary.py build/sanitize "$junit") || ctest_ok=0
  summary+=("$labels")
fi
summary+=("  $(grep -E 'tests passed|tests failed' build/sanitize/ctest.log | tail -n 1)")
if ((!ctest_ok)); then
  failed=1
  echo "test.sh: failing tests, run again with their output:"
  ctest --test-dir build/sanitize --rerun-failed --output-on-failure 2>&1 | tail -n 200 || true
fi

# ---- 2. Release build, warnings, benchmark smoke run ----------------------
stage=$SECONDS
echo "test.sh: building Release with the benchmarks (log: build/release/build.log)"
logged build/release/build.log cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAVRENDOL_TESTS=OFF -DTAVRENDOL_BENCH=ON
logged build/release/build.log cmake --build build/release -j "$jobs"
warnings=$(grep -c 'warning:' build/release/build.log || true)
if ((warnings > 0)); then
  failed=1
  grep -A3 'warning:' build/release/build.log | head -n 80
  summary+=("release build: $warnings compiler warnings (build/release/build.log; a warm build shows only recompiled files)")
else
  summary+=("release build: no compiler warnings in what was compiled")
fi

# The programs run side by side: their figures are not judged here.
bench_failures=()
bench_names=()
rm -rf build/release/bench-logs
mkdir -p build/release/bench-logs
for source in bench/bench_*.cpp; do
  [[ -e $source ]] || continue
  bench_names+=("$(basename "$source" .cpp)")
done
benches=${#bench_names[@]}
if ((benches)); then
  printf '%s\n' "${bench_names[@]}" | xargs -P "$jobs" -I{} sh -c \
    'build/release/bench/{} --benchmark_min_time=0.001 >build/release/bench-logs/{}.log 2>&1 || touch build/release/bench-logs/{}.failed'
fi
for name in "${bench_names[@]}"; do
  if [[ -e build/release/bench-logs/$name.failed ]]; then
    tail -n 30 "build/release/bench-logs/$name.log"
    bench_failures+=("$name")
  fi
done
if ((${#bench_failures[@]})); then
  failed=1
  summary+=("benchmarks: ${#bench_failures[@]} of $benches FAILED: ${bench_failures[*]} (logs in build/release/bench-logs)")
else
  summary+=("benchmarks: $benches programs ran once ($(elapsed "$stage" "$SECONDS") with the build)")
fi

# ---- 3. Fuzzing: a clang build of its own, the budget shared ---------------
fuzz_budget=${TAVRENDOL_FUZZ_SECONDS:-60}
if [[ ! $fuzz_budget =~ ^[0-9]+$ ]]; then
  echo "test.sh: TAVRENDOL_FUZZ_SECONDS must be a whole number of seconds (0 skips fuzzing)"
  exit 2
fi
targets=()
for source in fuzz/fuzz_*.cpp; do
  [[ -e $source ]] && targets+=("$(basename "$source" .cpp)")
done
if ((fuzz_budget == 0)); then
  summary+=("fuzzing: skipped (TAVRENDOL_FUZZ_SECONDS=0)")
elif ((${#targets[@]})); then
  stage=$SECONDS
  each=$((fuzz_budget / ${#targets[@]}))
  ((each >= 1)) || each=1
  echo "test.sh: building the fuzz targets (log: build/fuzz/build.log)"
  logged build/fuzz/build.log env CC=clang-16 CXX=clang++-16 cmake -S . -B build/fuzz -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
    -DTAVRENDOL_FUZZ=ON
  logged build/fuzz/build.log cmake --build build/fuzz -j "$jobs" --target "${targets[@]}"
  fuzz_lines=()
  artifacts=build/fuzz/artifacts
  mkdir -p "$artifacts"
  for name in "${targets[@]}"; do
    corpus=build/fuzz/corpus/$name
    log=build/fuzz/$name.log
    mkdir -p "$corpus"
    if [[ -d fuzz/corpus/$name ]]; then cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true; fi
    echo "test.sh: fuzzing $name for ${each}s"
    if build/fuzz/fuzz/"$name" -max_total_time="$each" -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
      "$corpus" >"$log" 2>&1; then
      runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
      fuzz_lines+=("  $name: ${runs:-?} runs in ${each}s")
    else
      failed=1
      tail -n 50 "$log"
      echo "test.sh: $name failed; its log is $log and the input that broke it is under $artifacts/"
      fuzz_lines+=("  $name: FAILED (log $log, input under $artifacts/)")
    fi
  done
  summary+=("fuzzing (${fuzz_budget}s shared by ${#targets[@]} targets, $(elapsed "$stage" "$SECONDS") with the build):")
  summary+=("${fuzz_lines[@]}")
fi

# ---- Summary ----------------------------------------------------------------
echo
echo "==== test.sh summary ===="
printf '%s\n' "${summary[@]}"
echo "total time: $(elapsed "$started" "$SECONDS")"
if ((failed)); then
  echo "test.sh: FAILED"
  exit 1
fi
echo "test.sh: all tests passed"

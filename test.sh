#!/usr/bin/env bash
# The CI entry. Installs what is missing, then:
#   1. builds one clang tree with AddressSanitizer and UndefinedBehaviorSanitizer
#      (build/check): the libraries, every test binary and the libFuzzer
#      targets; runs every test through CTest, each component's binary in a
#      few shards side by side;
#   2. builds Release with g++ and the benchmarks (build/release, the folder
#      run.sh uses too), requires it to be free of compiler warnings, installs
#      it (build/install) and builds and runs the README's host example against
#      the installed package (build/consumer), and runs each benchmark program
#      once for a token time: a smoke run, no figures judged;
#   3. gives each libFuzzer target a bounded run on its seed corpus, several
#      targets at once; TAVRENDOL_FUZZ_SECONDS (default 60; 0 skips fuzzing) is
#      the fuzzing time shared among them.
# Builds go through ccache when it is installed (setup.sh installs it), so a
# warm run recompiles only what changed, in this clone or another.
# Each stage's full output goes to a log under build/; the end is a short
# summary with each stage's wall and CPU time. Exits non-zero when anything
# failed.
set -euo pipefail
cd "$(dirname "$0")"
started=$SECONDS
./scripts/setup.sh
python3 scripts/check_layering.py

# TAVRENDOL_JOBS caps the build, test and fuzz parallelism (default: every core),
# for machines that run several checkouts at once.
jobs=${TAVRENDOL_JOBS:-$(nproc)}
failed=0
summary=()

# Paths inside the checkout are hashed relative to it, so that a clone in
# another folder shares the cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true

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

minutes() {
  printf '%dm%02ds' $(($1 / 60)) $(($1 % 60))
}

# CPU seconds (user and system) of every finished child process so far, from
# the shell's own accounting, into $cpu; compilers and tests run by ninja,
# ctest and xargs count too, since each waits for its children. `times` must
# run in this shell, not in a command substitution's subshell.
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
read_cpu() {
  times >"$times_file"
  cpu=$(tail -n 1 "$times_file" | awk '{
    total = 0
    for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] }
    printf "%d", total
  }')
}

# stage_start marks a stage's start; stage_times puts the wall and CPU time
# since then into $took and starts the next stage there.
stage_start() {
  stage_wall=$SECONDS
  read_cpu
  stage_cpu=$cpu
}
stage_times() {
  read_cpu
  took="$(minutes $((SECONDS - stage_wall))) wall, $(minutes $((cpu - stage_cpu))) CPU"
  stage_start
}

# ---- 1. Sanitizer build and tests -----------------------------------------
stage_start
echo "test.sh: building with sanitizers (log: build/check/build.log)"
# One clang tree serves the tests and the fuzz targets: the libraries carry
# libFuzzer's coverage hooks, which only the fuzz targets link to a fuzzer.
# Line tables are all a sanitizer's report needs; full debug information
# made this build a quarter slower.
logged build/check/build.log env CC=clang-16 CXX=clang++-16 cmake -S . -B build/check -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DTAVRENDOL_FUZZ=ON -DTAVRENDOL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only"
logged build/check/build.log cmake --build build/check -j "$jobs"
stage_times
build_time=$took

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "test.sh: running the tests (log: build/check/ctest.log)"
junit=$PWD/build/check/ctest-junit.xml
rm -rf "$junit" build/check/test-results
ctest_ok=1
ctest --test-dir build/check -j "$jobs" --output-junit "$junit" >build/check/ctest.log 2>&1 || ctest_ok=0
stage_times
summary+=("sanitizer build ($build_time), tests with sanitizers ($took):")
if [[ -f $junit ]]; then
  labels=$(python3 scripts/test_summary.py build/check "$junit") || ctest_ok=0
  summary+=("$labels")
fi
summary+=("  $(grep -E 'tests passed|tests failed' build/check/ctest.log | tail -n 1) (shards of the test binaries)")
if ((!ctest_ok)); then
  failed=1
  echo "test.sh: failing tests, run again with their output:"
  ctest --test-dir build/check --rerun-failed --output-on-failure 2>&1 | tail -n 200 || true
fi

# ---- 2. Release build, warnings, benchmark smoke run ----------------------
stage_start
echo "test.sh: building Release with the benchmarks (log: build/release/build.log)"
logged build/release/build.log cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAVRENDOL_TESTS=OFF -DTAVRENDOL_BENCH=ON
logged build/release/build.log cmake --build build/release -j "$jobs"
warnings=$(grep -c 'warning:' build/release/build.log || true)
stage_times
if ((warnings > 0)); then
  failed=1
  grep -A3 'warning:' build/release/build.log | head -n 80
  summary+=("release build ($took): $warnings compiler warnings (build/release/build.log; a warm build shows only recompiled files)")
else
  summary+=("release build ($took): no compiler warnings in what was compiled")
fi

# A host's build against the installed engine: the Release build installed
# into a fresh build/install, and the README's host example, which must be
# cmake/consumer/host.cpp line for line, configured with find_package against
# it, built and run.
echo "test.sh: installing the Release build and building a host against it (log: build/consumer/build.log)"
rm -rf build/install build/consumer
ccache=$(command -v ccache || true)
logged build/consumer/build.log cmake --install build/release --prefix build/install
logged build/consumer/build.log cmake -S cmake/consumer -B build/consumer -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$PWD/build/install" ${ccache:+"-DCMAKE_CXX_COMPILER_LAUNCHER=$ccache"}
logged build/consumer/build.log cmake --build build/consumer
host_ok=1
build/consumer/host >build/consumer/host.log 2>&1 || host_ok=0
grep -Eq '^exported [1-9][0-9]* bytes of SVG$' build/consumer/host.log || host_ok=0
readme_ok=1
awk '/^```$/ { code = 0 } code; /^```cpp$/ { code = 1 }' README.md | diff - cmake/consumer/host.cpp \
  >build/consumer/readme.diff || readme_ok=0
stage_times
if ((!host_ok)); then
  failed=1
  cat build/consumer/host.log
  summary+=("installed engine, host built against it ($took): the host FAILED (build/consumer/host.log)")
elif ((!readme_ok)); then
  failed=1
  cat build/consumer/readme.diff
  summary+=("installed engine, host built against it ($took): README.md's host example differs from cmake/consumer/host.cpp")
else
  host_said=$(awk 'NR > 1 { printf "; " } { printf "%s", $0 }' build/consumer/host.log)
  summary+=("installed engine, host built against it ($took): the host ran: $host_said")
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
    'TAVRENDOL_BENCH_SMOKE=1 build/release/bench/{} --benchmark_min_time=0.001 >build/release/bench-logs/{}.log 2>&1 || touch build/release/bench-logs/{}.failed'
fi
for name in "${bench_names[@]}"; do
  if [[ -e build/release/bench-logs/$name.failed ]]; then
    tail -n 30 "build/release/bench-logs/$name.log"
    bench_failures+=("$name")
  fi
done
stage_times
if ((${#bench_failures[@]})); then
  failed=1
  summary+=("benchmarks ($took): ${#bench_failures[@]} of $benches FAILED: ${bench_failures[*]} (logs in build/release/bench-logs)")
else
  summary+=("benchmarks ($took): $benches programs ran once")
fi

# ---- 3. Fuzzing: the targets of the sanitizer build, several at once --------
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
  stage_start
  each=$((fuzz_budget / ${#targets[@]}))
  ((each >= 1)) || each=1
  fuzz=build/check/fuzz
  artifacts=$fuzz/artifacts
  rm -rf "$fuzz/logs"
  mkdir -p "$artifacts" "$fuzz/logs"
  for name in "${targets[@]}"; do
    mkdir -p "$fuzz/corpus/$name"
    if [[ -d fuzz/corpus/$name ]]; then cp -n fuzz/corpus/"$name"/* "$fuzz/corpus/$name"/ 2>/dev/null || true; fi
  done
  echo "test.sh: fuzzing ${#targets[@]} targets for ${each}s each, $jobs at a time (logs: $fuzz/logs)"
  export fuzz each artifacts
  printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} sh -c \
    '"$fuzz/{}" -max_total_time="$each" -print_final_stats=1 -artifact_prefix="$artifacts/{}-" \
       "$fuzz/corpus/{}" >"$fuzz/logs/{}.log" 2>&1 || touch "$fuzz/logs/{}.failed"'
  fuzz_lines=()
  for name in "${targets[@]}"; do
    log=$fuzz/logs/$name.log
    if [[ -e $fuzz/logs/$name.failed ]]; then
      failed=1
      tail -n 50 "$log"
      echo "test.sh: $name failed; its log is $log and the input that broke it is under $artifacts/"
      fuzz_lines+=("  $name: FAILED (log $log, input under $artifacts/)")
    else
      runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
      fuzz_lines+=("  $name: ${runs:-?} runs in ${each}s")
    fi
  done
  stage_times
  summary+=("fuzzing ($took; ${each}s for each of ${#targets[@]} targets):")
  summary+=("${fuzz_lines[@]}")
fi

# ---- Summary ----------------------------------------------------------------
echo
echo "==== test.sh summary ===="
printf '%s\n' "${summary[@]}"
read_cpu
echo "total time: $(minutes $((SECONDS - started))) wall, $(minutes "$cpu") CPU"
if ((failed)); then
  echo "test.sh: FAILED"
  exit 1
fi
echo "test.sh: all tests passed"

#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the fuzz run and the
# benchmarks need. Packages already present are skipped; the package lists are
# refreshed only when something is missing. When another package manager holds
# the lock, apt waits for it (up to LOCK_WAIT seconds) instead of failing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config libfmt-dev locales ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  librust-blake3-dev zlib1g-dev
  libharfbuzz-dev libboost-dev libpugixml-dev libpng-dev
  fonts-roboto-unhinted fonts-oldstandard fonts-jetbrains-mono fonts-comic-neue
  clang-16 libclang-rt-16-dev
  nlohmann-json3-dev rapidjson-dev graphviz
  qpdf poppler-utils librsvg2-bin
  unicode-data
)

LOCK_WAIT=${LOCK_WAIT:-300}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]})) || exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
apt_get=("${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT")

# The package lists' own lock is not covered by DPkg::Lock::Timeout: retry the
# refresh while another apt holds it.
waited=0
until "${apt_get[@]}" update -q; do
  if ((waited >= LOCK_WAIT)); then
    echo "setup: apt-get update kept failing for ${LOCK_WAIT}s" >&2
    exit 1
  fi
  echo "setup: apt-get update failed (another package manager running?); trying again in 10s"
  sleep 10
  waited=$((waited + 10))
done
# apt's own progress lines (Get, Unpacking, Setting up) show what it does.
"${apt_get[@]}" install -y -q --no-install-recommends "${missing[@]}"
echo "setup: done"

#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the fuzz run and the
# benchmarks need. Packages already present are skipped; the package lists are
# refreshed only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config libfmt-dev locales
  libgtest-dev libgmock-dev libbenchmark-dev
  librust-blake3-dev zlib1g-dev
  libharfbuzz-dev libboost-dev libpugixml-dev libpng-dev
  fonts-roboto-unhinted fonts-oldstandard fonts-jetbrains-mono fonts-comic-neue
  clang-16 libclang-rt-16-dev
  nlohmann-json3-dev rapidjson-dev
  unicode-data
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

#!/usr/bin/env bash
# Builds everything twice, a Release build with GCC and an AddressSanitizer +
# UndefinedBehaviorSanitizer build with clang, and runs every test in both; first it checks that
# README's set-up command and install line work without GoogleTest, Google Benchmark, libpng,
# libjpeg and Python.
# Usage: scripts/check.sh [setup|release|sanitize]...   (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
variants=("$@")
[ ${#variants[@]} -gt 0 ] || variants=(setup release sanitize)

for variant in "${variants[@]}"; do
  case "$variant" in
    setup)    bash scripts/setup_check.sh; continue ;;
    release)  dir=build-release;  config=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++) ;;
    sanitize) dir=build-sanitize; config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZOMI_SANITIZE=ON -DZOMI_BENCH=OFF) ;;
    *) echo "unknown build variant: $variant" >&2; exit 2 ;;
  esac
  echo "== $variant build in $dir"
  cmake -S . -B "$dir" -G Ninja -DZOMI_WERROR=ON "${config[@]}" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  ctest --test-dir "$dir" --parallel "$jobs" --output-on-failure
done

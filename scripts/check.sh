#!/usr/bin/env bash
# Builds everything twice, a Release build with GCC and an AddressSanitizer +
# UndefinedBehaviorSanitizer build with clang, and runs every test in both, then a small
# ThreadSanitizer build of the library's threaded tests alone; first it checks that
# README's set-up command and install line work without GoogleTest, Google Benchmark, libpng,
# libjpeg and Python.
# Usage: scripts/check.sh [setup|release|sanitize|threads]...   (default: all four)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
# The sanitizer builds keep line tables alone for their debug information: enough for the
# sanitizers' reports to name each frame's function, file and line, at less compile time.
line_tables=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG")
variants=("$@")
[ ${#variants[@]} -gt 0 ] || variants=(setup release sanitize threads)

for variant in "${variants[@]}"; do
  case "$variant" in
    setup)    bash scripts/setup_check.sh; continue ;;
    threads)
      # The engine's threads, the library's concurrent calls and a fork under ThreadSanitizer.
      echo "== threads build in build-threads"
      cmake -S . -B build-threads -G Ninja -DZOMI_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${line_tables[@]}" \
        -DCMAKE_CXX_COMPILER=clang++ -DZOMI_THREAD_SANITIZE=ON -DZOMI_BENCH=OFF -DZOMI_WITH_COMPARE=OFF \
        -DZOMI_WITH_VREL=OFF -DZOMI_PYTHON=OFF >/dev/null
      cmake --build build-threads --parallel "$jobs" --target libzomi_test
      TSAN_OPTIONS=halt_on_error=1 build-threads/bin/libzomi_test --gtest_filter='Engine.*:Threads.*'
      continue ;;
    release)  dir=build-release;  config=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++) ;;
    sanitize) dir=build-sanitize; config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "${line_tables[@]}" -DCMAKE_CXX_COMPILER=clang++ -DZOMI_SANITIZE=ON -DZOMI_BENCH=OFF) ;;
    *) echo "unknown build variant: $variant" >&2; exit 2 ;;
  esac
  echo "== $variant build in $dir"
  cmake -S . -B "$dir" -G Ninja -DZOMI_WERROR=ON "${config[@]}" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  ctest --test-dir "$dir" --parallel "$jobs" --output-on-failure
done

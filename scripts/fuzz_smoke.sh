#!/usr/bin/env bash
# Builds the fuzz targets in their own build folders and runs each for a short while:
#   fft_fuzz, vrel_fuzz, compare_fuzz  (libFuzzer, clang++ with AddressSanitizer + UndefinedBehaviorSanitizer;
#   compare_fuzz: every decoder, PNG, JPEG, PGM/PPM, WebP, AVIF, JPEG XL, TIFF, Y4M, raw, and the pair-list reader)
#   zomi_afl             (AFL++, afl-clang-fast++ with the same sanitizers)
# Each run starts from the committed seed corpus (fuzz/corpus/<target>) and the earlier findings
# (fuzz/regressions/<target>), working on copies. Exits non-zero on any crash, sanitizer report,
# failed check, timeout or hang; the inputs that caused them stay in build-fuzz-smoke/runs.
# Usage: scripts/fuzz_smoke.sh [seconds per target, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-${FUZZ_SECONDS:-30}}
jobs=${JOBS:-$(nproc)}
base=$root/build-fuzz-smoke
runs=$base/runs

for tool in clang++ afl-clang-fast++ afl-fuzz; do
  command -v "$tool" >/dev/null || { echo "fuzz_smoke: $tool is missing (scripts/deps.sh installs it)" >&2; exit 2; }
done

# Line tables alone for debug information: what the sanitizers' and the fuzzers' reports use.
common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG"
        -DZOMI_SANITIZE=ON -DZOMI_FUZZ=ON -DZOMI_TESTS=OFF -DZOMI_BENCH=OFF)
echo "== building the libFuzzer targets"
cmake -S . -B "$base/libfuzzer" "${common[@]}" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$base/libfuzzer" --parallel "$jobs" --target fft_fuzz vrel_fuzz compare_fuzz
echo "== building the AFL++ target"
CC=afl-clang-fast CXX=afl-clang-fast++ AFL_QUIET=1 \
  cmake -S . -B "$base/afl" "${common[@]}" -DZOMI_WITH_VREL=OFF >/dev/null
AFL_QUIET=1 cmake --build "$base/afl" --parallel "$jobs" --target zomi_afl

rm -rf "$runs"
mkdir -p "$runs"

# Seeds: the committed corpus and the regressions, copied so that the runs never change them.
seed() {
  local target=$1 folder=$2
  mkdir -p "$folder"
  for kind in corpus regressions; do
    [ -d "fuzz/$kind/$target" ] || continue
    find "fuzz/$kind/$target" -maxdepth 1 -type f ! -name '.*' -exec cp {} "$folder/" \;
  done
}

run_libfuzzer() {
  local target=$1 dir=$runs/$1
  shift
  seed "${target%_fuzz}" "$dir/corpus"
  (cd "$dir" && "$base/libfuzzer/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$@" \
      -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$dir/" corpus >"$dir/log.txt" 2>&1)
}

run_afl() {
  local dir=$runs/zomi_afl
  seed zomi "$dir/seeds"
  mkdir -p "$dir/work"
  # Hangs count as findings: the driver aborts a run of the program that takes over 5 s (the
  # largest runs take under a second), below AFL++'s own 8 s limit.
  # Leak checking stays on (AFL++ would turn it off), so that a leak is a finding too.
  ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=1 \
  AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 \
  AFL_FAST_CAL=1 ZOMI_FUZZ_FOLDER="$dir/work" \
    afl-fuzz -i "$dir/seeds" -o "$dir/out" -x fuzz/zomi/zomi.dict -m none -t 8000 -V "$seconds" \
      -- "$base/afl/bin/zomi_afl" @@ \
    >"$dir/log.txt" 2>&1
}

echo "== fuzzing each target for $seconds s"
status=0
run_libfuzzer fft_fuzz & fft=$!
run_libfuzzer vrel_fuzz & vrel=$!
# For the decoders, a small input that costs much memory is a finding (an "oom-" file): no single
# allocation above 128 MiB and no more than 1 GiB in all, where the cases' pictures (at most 2^18
# pixels) need a few MiB.
run_libfuzzer compare_fuzz -rss_limit_mb=1024 -malloc_limit_mb=128 & compare=$!
run_afl & afl=$!
for job in "fft_fuzz:$fft" "vrel_fuzz:$vrel" "compare_fuzz:$compare" "zomi_afl:$afl"; do
  if ! wait "${job#*:}"; then
    echo "FINDING or failure in ${job%%:*}: see $runs/${job%%:*}/log.txt" >&2
    status=1
  fi
done

# libFuzzer leaves crash-, leak-, timeout-, oom- and slow-unit files; AFL++ its crashes and hangs folders.
for target in fft_fuzz vrel_fuzz compare_fuzz; do
  artifacts=$(find "$runs/$target" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
              -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
  [ "$artifacts" -eq 0 ] || { echo "FINDING: $target left $artifacts input(s) in $runs/$target" >&2; status=1; }
  grep -E "^#[0-9]+[[:space:]]+DONE" "$runs/$target/log.txt" | tail -1 | sed "s/^/$target: /" || true
done
afl_out=$runs/zomi_afl/out/default
if [ -f "$afl_out/fuzzer_stats" ]; then
  for kind in crashes hangs; do
    found=$(find "$afl_out/$kind" -type f ! -name README.txt 2>/dev/null | wc -l)
    [ "$found" -eq 0 ] || { echo "FINDING: zomi_afl saved $found input(s) in $afl_out/$kind" >&2; status=1; }
  done
  awk -F' *: *' '/^(execs_done|execs_per_sec|corpus_count|bitmap_cvg)/ {printf "zomi_afl: %s %s\n", $1, $2}' \
    "$afl_out/fuzzer_stats"
else
  echo "zomi_afl: afl-fuzz did not run (see $runs/zomi_afl/log.txt)" >&2
  status=1
fi

[ "$status" -eq 0 ] && echo "fuzz smoke run: no finding" || echo "fuzz smoke run: FINDINGS (see above)" >&2
exit "$status"

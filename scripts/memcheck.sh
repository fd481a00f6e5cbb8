#!/usr/bin/env bash
# Runs test programs under valgrind memcheck in a build of their own (GCC, no sanitizer) and
# fails on any memory error or leak:
#   the loader and the host stand-in: vrel_tests, vrel_internal_tests, zkvrel_repetition_tests,
#     vrel_fuzz_replay_tests (every host value, block and load accounted for);
#   the transform and the program's units: fft_tests, fft_fuzz_replay_tests, zomi_frame_test,
#     zomi_factors_test, zomi_factors_transform_test;
#   the zomi program itself on the sample pictures: nothing lost, and what is still held at exit
#     is exactly what lives until the process ends (pictures, error plane, factor map, edge map).
# Usage: scripts/memcheck.sh [test program name]...   (default: all of the above)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-8}
build=build-fuzz-memcheck
command -v valgrind >/dev/null || { echo "memcheck: valgrind is missing (apt-get install valgrind)" >&2; exit 2; }

programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(vrel_tests vrel_internal_tests zkvrel_repetition_tests vrel_fuzz_replay_tests
                                       fft_tests fft_fuzz_replay_tests zomi_frame_test zomi_factors_test
                                       zomi_factors_transform_test zomi)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DZOMI_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target "${programs[@]}"

memcheck=(valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible
          --errors-for-leak-kinds=definite,indirect,possible --num-callers=30)
logs=$build/memcheck
mkdir -p "$logs"
status=0

# The program: a full run with range lines and factor-map files, on the 256 x 256 sample pair.
check_program() {
  local log=$logs/zomi.txt out
  out=$(mktemp -d)
  "${memcheck[@]}" --show-reachable=yes "$build/bin/zomi" -d 2 -f "$out/run" data/astronaut.raw data/astronaut-q10.raw \
    >"$out/stdout" 2>"$log" || { echo "memcheck: zomi: errors or leaks (see $log)" >&2; rm -rf "$out"; return 1; }
  rm -rf "$out"
  # Held at exit by design: two 1-byte pictures, three double planes (error plane, factor map,
  # edge map), each with its table of 256 row addresses. Anything more was not given back.
  local side=256 expected reachable
  expected=$(( 2 * side * side + 3 * 8 * side * side + 5 * 8 * side ))
  reachable=$(sed -n 's/.*still reachable: \([0-9,]*\) bytes.*/\1/p' "$log" | tr -d , | head -1)
  reachable=${reachable:-0}
  echo "zomi: still reachable at exit $reachable bytes (planes that live until exit: $expected bytes)"
  # The C and C++ runtimes keep their own buffers (standard streams, exception pool): 96 KiB at most.
  if [ "$reachable" -lt "$expected" ] || [ "$reachable" -gt $(( expected + 96 * 1024 )) ]; then
    echo "memcheck: zomi holds $reachable bytes at exit, not the $expected that the design keeps" >&2
    return 1
  fi
}

# Programs whose tests rely on a fresh process each, as ctest runs them (the host stand-in's
# counters are process-wide): each test gets its own valgrind run.
isolated=" vrel_tests "

# Runs each test of a program in its own valgrind process, $jobs at a time.
check_each_test() {
  local program=$1 names failed
  names=$("$build/bin/$program" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}')
  mkdir -p "$logs/$program"
  failed=$(printf '%s\n' $names | xargs -P "$jobs" -I{} sh -c \
    '"$@" --gtest_filter="$0" >"'"$logs/$program"'/$(echo "$0" | tr "/" "_").txt" 2>&1 || echo "$0"' {} \
    "${memcheck[@]}" "$build/bin/$program")
  if [ -z "$failed" ]; then
    echo "$program: no error, no leak, tests passed ($(printf '%s\n' $names | wc -l) tests, one process each)"
  else
    echo "memcheck: $program: failed (see $logs/$program): $failed" >&2
    return 1
  fi
}

for program in "${programs[@]}"; do
  start=$SECONDS
  if [ "$program" = zomi ]; then
    check_program || status=1
  elif [[ $isolated == *" $program "* ]]; then
    check_each_test "$program" || status=1
  else
    # valgrind exits with 99 on a memory error or leak, otherwise with the program's own status.
    result=0
    "${memcheck[@]}" "$build/bin/$program" --gtest_brief=1 >"$logs/$program.txt" 2>&1 || result=$?
    summary=$(grep -o 'ERROR SUMMARY: [0-9]* errors' "$logs/$program.txt" | tail -1)
    case $result in
      0) echo "$program: no error, no leak, tests passed ($(( SECONDS - start )) s)" ;;
      99) echo "memcheck: $program: memory errors or leaks, $summary (see $logs/$program.txt)" >&2; status=1 ;;
      *) echo "memcheck: $program: no memory error ($summary) but tests failed (see $logs/$program.txt)" >&2; status=1 ;;
    esac
  fi
done
[ "$status" -eq 0 ] && echo "memcheck: clean" || echo "memcheck: FAILED" >&2
exit "$status"

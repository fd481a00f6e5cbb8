#!/usr/bin/env bash
# Batch speed of zomi-compare: 200 pairs of 256 x 256 raw pictures (copies of the bundled sample
# pairs, every pair its own two files) scored
#   - by 200 separate zomi processes, one after another,
#   - by one zomi-compare run with --jobs 1 (the pairs in one process),
#   - by one zomi-compare run with --jobs N (worker processes; default N = 15).
# The first two run pinned to one processor (taskset -c CORE); the --jobs N run uses the machine
# as it is. Each is run REPEATS times, the three taking turns; the table shows the median and
# every run, then the two ratios of the goals. The load average before and after is printed,
# since the machine may be shared. Every run's scores are checked against zomi's before any time
# counts.
# Usage: bench/batch_speed.sh BUILD_DIR [CORE=12] [JOBS=15] [REPEATS=5]
set -euo pipefail
build=${1:?usage: bench/batch_speed.sh BUILD_DIR [CORE] [JOBS] [REPEATS]}
core=${2:-12}
jobs=${3:-15}
repeats=${4:-5}
pair_count=200
root=$(cd "$(dirname "$0")/.." && pwd)
zomi=$build/bin/zomi
compare=$build/bin/zomi-compare
for program in "$zomi" "$compare"; do
  [ -x "$program" ] || { echo "batch_speed: $program is not built" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
samples=(astronaut:astronaut-q10 astronaut:astronaut-q30 astronaut:astronaut-q75 camera:camera-q20)
for ((i = 0; i < pair_count; i++)); do
  pair=${samples[i % ${#samples[@]}]}
  cp "$root/data/${pair%%:*}.raw" "$work/ref$i.raw"
  cp "$root/data/${pair##*:}.raw" "$work/coded$i.raw"
  printf '%s\t%s\n' "$work/ref$i.raw" "$work/coded$i.raw" >> "$work/pairs.txt"
done

separate_zomi() {
  for ((i = 0; i < pair_count; i++)); do
    taskset -c "$core" "$zomi" "$work/ref$i.raw" "$work/coded$i.raw"
  done
}
compare_jobs_1() { taskset -c "$core" "$compare" --csv --jobs 1 --size 256x256 --pairs "$work/pairs.txt"; }
compare_jobs_n() { "$compare" --csv --jobs "$jobs" --size 256x256 --pairs "$work/pairs.txt"; }

# The scores must agree before any time counts: zomi's score lines against the CSV's scores.
separate_zomi 2>/dev/null | sed 's/^ZOMI = *//' > "$work/zomi.txt"
for run in compare_jobs_1 compare_jobs_n; do
  "$run" 2>/dev/null | tail -n +2 | awk -F, '{printf "%.8f\n", $17}' > "$work/$run.txt"
  cmp -s "$work/zomi.txt" "$work/$run.txt" || { echo "batch_speed: $run scores differ from zomi's" >&2; exit 1; }
done

# Seconds of one run of a function, its output discarded.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$1" > /dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "machine: $(nproc) processors; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# The three take turns repeat by repeat, so that a change in the machine's load falls on each.
declare -A runs med
all_runs=(separate_zomi compare_jobs_1 compare_jobs_n)
for run in "${all_runs[@]}"; do runs[$run]=""; done
for ((r = 0; r < repeats; r++)); do
  for run in "${all_runs[@]}"; do runs[$run]+="$(seconds "$run") "; done
done
for run in "${all_runs[@]}"; do med[$run]=$(tr ' ' '\n' <<< "${runs[$run]}" | grep . | median); done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '| %-44s | %9s | %s |\n' "run ($pair_count pairs of 256 x 256)" "median s" "every run (s)"
printf '|%s|%s|%s|\n' "----------------------------------------------" "-----------" "---------------"
row() { printf '| %-44s | %9.3f | %s |\n' "$1" "${med[$2]}" "$(for t in ${runs[$2]}; do printf '%.3f ' "$t"; done)"; }
row "$pair_count separate zomi processes (core $core)" separate_zomi
row "zomi-compare --jobs 1 (core $core)" compare_jobs_1
row "zomi-compare --jobs $jobs (unpinned)" compare_jobs_n
echo
awk -v one="${med[compare_jobs_1]}" -v many="${med[compare_jobs_n]}" -v zomi="${med[separate_zomi]}" -v jobs="$jobs" 'BEGIN {
  printf "--jobs %d / --jobs 1: %.3f (goal: at most 0.100)\n", jobs, many / one
  printf "--jobs 1 / separate zomi processes: %.3f (goal: at most 1.100)\n", one / zomi
}'

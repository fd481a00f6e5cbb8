#!/usr/bin/env bash
# Scores every pair of a table with zomi, several runs at a time, and prints one line per pair in
# the table's order: the reference path, the coded path and the pair's result, separated by tabs.
# The result is zomi's score line, or for a pair that failed its last line on standard error
# (the "Error: ..." line), or "failed with status N" when it printed none.
#
# Usage: score_pairs.sh TABLE [SWITCH...]
#   TABLE    one pair a line: reference path, a tab, coded path; names may hold spaces.
#            Empty lines and lines beginning with # are skipped; "-" reads standard input.
#   SWITCH   zomi switches for every pair, e.g. -s 512 or -b 16
# Environment: ZOMI, the program to run (default: zomi on the PATH);
#              JOBS, runs at a time (default: the number of processors).
# Standard error: each pair's warnings, after the pair's two paths and a tab.
# Exit status: 0 when every pair was scored, 1 when any pair failed, 2 for a bad command line or
# an unreadable table.
set -euo pipefail

program=score_pairs.sh
if [ $# -lt 1 ]; then
  echo "usage: $program TABLE [SWITCH...]" >&2
  exit 2
fi
table=$1
shift
zomi=${ZOMI:-zomi}
jobs=${JOBS:-$(nproc)}
tab=$'\t'

if [ "$table" != - ] && [ ! -r "$table" ]; then
  echo "$program: cannot read the table $table" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An operand beginning with "-" would be read by zomi as a switch: such a path is given as ./path.
operand() {
  case "$1" in
    -*) printf './%s' "$1" ;;
    *) printf '%s' "$1" ;;
  esac
}

# One entry per pair: its number, reference and coded path, NUL-separated for xargs.
count=0
: > "$work/jobs"
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in '' | '#'*) continue ;; esac
  count=$((count + 1))
  if [ "${line#*"$tab"}" = "$line" ]; then
    printf '%s\n' "$line" > "$work/$count.pair"
    echo "not a pair: no tab between the reference and the coded path" > "$work/$count.err"
    echo 2 > "$work/$count.status"
    continue
  fi
  reference=${line%%"$tab"*}
  coded=${line#*"$tab"}
  printf '%s\t%s\n' "$reference" "$coded" > "$work/$count.pair"
  printf '%s\0%s\0%s\0' "$count" "$(operand "$reference")" "$(operand "$coded")" >> "$work/jobs"
done < <(if [ "$table" = - ]; then cat; else cat -- "$table"; fi)

# Each run's streams and status go to files named by the pair's number.
run_pair() {
  local switch_count=$1
  shift
  local switches=("${@:1:switch_count}")
  shift "$switch_count"
  local number=$1 reference=$2 coded=$3 status=0
  "$ZOMI_PROGRAM" "${switches[@]}" "$reference" "$coded" > "$WORK/$number.out" 2> "$WORK/$number.err" || status=$?
  echo "$status" > "$WORK/$number.status"
}
export -f run_pair
export ZOMI_PROGRAM=$zomi WORK=$work

if [ -s "$work/jobs" ]; then
  xargs -0 -n 3 -P "$jobs" bash -c 'run_pair "$@"' run_pair "$#" "$@" < "$work/jobs"
fi

failed=0
for ((number = 1; number <= count; number++)); do
  pair=$(cat "$work/$number.pair")
  status=$(cat "$work/$number.status")
  if [ "$status" -eq 0 ] && [ -s "$work/$number.out" ]; then
    printf '%s\t%s\n' "$pair" "$(tail -n 1 "$work/$number.out")"
    while IFS= read -r message; do
      printf '%s\t%s\n' "$pair" "$message" >&2
    done < "$work/$number.err"
  else
    failed=$((failed + 1))
    if [ -s "$work/$number.err" ]; then
      printf '%s\t%s\n' "$pair" "$(tail -n 1 "$work/$number.err")"
    else
      printf '%s\tfailed with status %s\n' "$pair" "$status"
    fi
  fi
done

if [ "$failed" -gt 0 ]; then
  echo "$program: $failed of $count pairs failed" >&2
  exit 1
fi

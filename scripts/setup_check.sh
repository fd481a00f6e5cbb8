#!/usr/bin/env bash
# Checks README's set-up as a newcomer meets it on a machine with only CMake and a compiler: in a
# fresh copy of the source tree, with GoogleTest, Google Benchmark, libpng, libjpeg and Python
# hidden from CMake, runs the first set-up command and then the install line exactly as README
# shows them, and checks what they print and install. (scripts/fresh_debian_check.sh does the same
# on a real minimal Debian system.)
# Usage: scripts/setup_check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
readme=README.md
hide_packages="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON"
configure_start="cmake -S . -B build"

fail() {
  echo "setup_check.sh: $*" >&2
  exit 1
}

# The lines of README's code block between <!-- NAME-BEGIN --> and <!-- NAME-END -->.
readme_block() {
  sed -n "/<!-- $1-BEGIN -->/,/<!-- $1-END -->/p" "$readme" | grep -v -e '^```' -e '^<!--'
}

setup=$(readme_block SETUP)
install=$(readme_block SETUP-INSTALL)
expected_score=$(grep -m 1 '^ZOMI = ' "$readme")
[ "$(printf '%s\n' "$setup" | wc -l)" -eq 1 ] || fail "README's first set-up command is not one line"
case "$setup" in "$configure_start "*) ;; *) fail "README's first set-up command does not begin with '$configure_start'" ;; esac
[ -n "$install" ] || fail "README shows no install line after the set-up"
[ -n "$expected_score" ] || fail "README shows no score line"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/source" "$work/home"
tar --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/source" -xf -

echo "== set-up command 1, GoogleTest, Google Benchmark, libpng, libjpeg and Python hidden"
hidden_setup="$configure_start $hide_packages${setup#"$configure_start"}"
(cd "$work/source" && HOME="$work/home" bash -c "set -eo pipefail; $hidden_setup") > "$work/setup.out" 2>&1 ||
  { cat "$work/setup.out"; fail "the set-up command failed"; }
[ "$(tail -n 1 "$work/setup.out")" = "$expected_score" ] ||
  { cat "$work/setup.out"; fail "the set-up command did not end with '$expected_score'"; }
[ "$(grep -c 'GoogleTest' "$work/setup.out")" -eq 1 ] ||
  { cat "$work/setup.out"; fail "configure should say in one line that the tests are off without GoogleTest"; }
grep -q 'GoogleTest not found: tests are not built (.*scripts/check.sh' "$work/setup.out" ||
  fail "the GoogleTest line does not say how to get the tests"
grep -q 'Google Benchmark not found' "$work/setup.out" || fail "configure does not say that the benchmarks are off"
grep -q 'libpng or libjpeg not found: zomi-compare is not built' "$work/setup.out" ||
  fail "configure does not say that zomi-compare is off"

echo "== install line"
(cd "$work/source" && HOME="$work/home" bash -c "set -eo pipefail; $install") > "$work/install.out" 2>&1 ||
  { cat "$work/install.out"; fail "the install line failed"; }
installed=$(cd "$work/home" && find . -type f | sort)
[ "$installed" = "$(printf '%s\n' ./.local/bin/zomi ./.local/share/man/man1/zomi.1)" ] ||
  fail "the install line installed something else than the program and its manual page: $installed"
[ "$("$work/home/.local/bin/zomi" data/astronaut.raw data/astronaut-q30.raw)" = "$expected_score" ] ||
  fail "the installed program does not score the sample as README says"
echo "set-up command 1 and the install line work without GoogleTest, Google Benchmark, libpng, libjpeg and Python"

#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks use, when missing.
set -euo pipefail

packages=(
  cmake make ninja-build g++ clang libclang-rt-14-dev   # build tools (make: README's set-up), compilers, sanitizer and fuzzer runtimes
  libgtest-dev libgmock-dev libbenchmark-dev       # tests and benchmarks
  libfftw3-dev                                      # the FFT benchmark's point of comparison
  imagemagick netpbm libjpeg-turbo-progs ffmpeg     # picture conversion recipes, coded test pairs
  afl++                                             # fuzzing the program as a whole
  groff-base man-db pkg-config time gnuplot-nox     # manual page, install test, peak memory, curve plot
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages (install them as root): ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks use, when missing.
# Usage: scripts/deps.sh [bench]   (bench: also what bench/make_results.py compares with; the build
# and the tests never need those)
set -euo pipefail

packages=(
  cmake make ninja-build g++ clang libclang-rt-14-dev   # build tools (make: README's set-up), compilers, sanitizer and fuzzer runtimes
  gcc binutils                                      # C test programs; ld -r, objcopy for libzomi.a
  libgtest-dev libgmock-dev libbenchmark-dev       # tests and benchmarks
  libfftw3-dev                                      # the FFT benchmark's point of comparison
  libpng-dev libjpeg62-turbo-dev                    # zomi-compare's PNG and JPEG decoders
  libwebp-dev libavif-dev libjxl-dev libtiff-dev    # its WebP, AVIF, JPEG XL and TIFF decoders (each optional)
  webp libavif-bin libjxl-tools libtiff-tools       # those formats' own tools: independent decodes in tests
  python3-skimage                                   # sample photographs for the same-pixels tests
  util-linux python3 parallel                       # zomi-compare tests: terminal, JSON and CSV, README recipe
  imagemagick netpbm libjpeg-turbo-progs ffmpeg     # picture conversion recipes, coded test pairs
  afl++                                             # fuzzing the program as a whole
  groff-base man-db pkg-config time gnuplot-nox     # manual page, install test, peak memory, curve plot
  python3-dev pybind11-dev python3-pybind11         # the Python module, for /usr/bin/python3
  python3-numpy python3-pytest python3-distributed  # its arrays, its tests, the Dask example
  python3-venv python3-setuptools python3-wheel    # pip install . into a virtual environment (install tests)
  dpkg-dev file lintian                             # Debian packages: dpkg-shlibdeps, CPack, lintian
  chromium                                          # zomi-compare --report tests: the HTML report in a headless browser
)
for group in "$@"; do
  case "$group" in
    bench) packages+=(
      # python3-skimage (in the list above) also gives bench/make_results.py scikit-image's SSIM
      hyperfine                                         # timing single commands by hand
    ) ;;
    *) echo "deps.sh: unknown group: $group (known: bench)" >&2; exit 2 ;;
  esac
done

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

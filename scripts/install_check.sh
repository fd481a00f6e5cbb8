#!/usr/bin/env bash
# Checks README's three install routes from a clean clone of this repository's HEAD, each giving
# zomi, zomi-compare and `import zomi` in a fresh login shell with no variable of ours:
#   packages  README's INSTALL-DEB commands make the Debian packages; as root with debootstrap and
#             network access to a Debian mirror, they are installed with apt-get on a fresh minimal
#             Debian system (chroot), used there (the commands, man zomi, pkg-config zomi, a C
#             program through pkg-config and find_package(zomi), import zomi) and removed, which
#             must leave none of their files; otherwise they are unpacked into a scratch root with
#             dpkg-deb and their commands and module are run from there (the script says which);
#   pip       README's INSTALL-PIP commands in a new home, offline (PIP_NO_INDEX=1);
#   cmake     README's INSTALL-CMAKE install line into $HOME/.local of a new home.
# Builds run with JOBS parallel jobs (default 4), without tests and benchmarks, which no route
# installs. Usage: scripts/install_check.sh [SUITE [MIRROR]]; KEEP=1 keeps the work folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
readme_text=$(git show HEAD:README.md)
jobs=${JOBS:-4}
suite=${1:-$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")}
suite=${suite:-bookworm}
mirror=${2:-http://deb.debian.org/debian}

fail() {
  echo "install_check.sh: $*" >&2
  exit 1
}

# README's code block between <!-- NAME-BEGIN --> and <!-- NAME-END -->, comments dropped, made to
# use $jobs jobs and to leave out tests and benchmarks.
readme_block() {
  printf '%s\n' "$readme_text" | sed -n "/<!-- $1-BEGIN -->/,/<!-- $1-END -->/p" | grep -v -e '^```' -e '^<!--' |
    sed -e 's/ *# .*$//' -e "s/\"\$(nproc)\"/$jobs/g" -e 's/-DCMAKE_BUILD_TYPE=Release/& -DZOMI_TESTS=OFF -DZOMI_BENCH=OFF/'
}
deb_build=$(readme_block INSTALL-DEB | grep -v '^apt-get')
pip_lines=$(readme_block INSTALL-PIP)
cmake_build=$(readme_block INSTALL-CMAKE | head -n 1)
cmake_install=$(readme_block INSTALL-CMAKE | tail -n 1)
for block in deb_build pip_lines cmake_build cmake_install; do
  [ -n "${!block}" ] || fail "README shows no $block"
done
score_line=$(printf '%s\n' "$readme_text" | grep -m 1 '^ZOMI = ')

work=$(mktemp -d /tmp/install-check.XXXXXX)
chmod 755 "$work"
system=$work/system
cleanup() {
  mountpoint -q "$system/proc" 2>/dev/null && umount "$system/proc"
  if [ "${KEEP:-0}" = 1 ]; then echo "kept: $work"; else rm -rf --one-file-system "$work"; fi
}
trap cleanup EXIT

# fresh HOME COMMAND: COMMAND in a login shell with only HOME, Debian's PATH and a locale.
fresh() {
  env -i HOME="$1" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 bash -lc "$2"
}
new_home() {
  mkdir -p "$1" && cp /etc/skel/.profile /etc/skel/.bashrc "$1"/ 2>/dev/null || true
}
# expect_uses HOME PREFIX_TEXT COMMAND_PREFIX: zomi and zomi-compare score the sample pair as README
# says and import zomi gives a module, in a fresh shell.
expect_uses() {
  local out
  out=$(fresh "$1" "cd $work/clone && $3 zomi data/astronaut.raw data/astronaut-q30.raw &&
         $3 zomi-compare --size 256x256 data/astronaut.raw data/astronaut-q30.raw | tail -n 1 &&
         cd / && $3 python3 -c 'import zomi; print(zomi.__file__)'") || fail "$2: a command failed: $out"
  [ "$(printf '%s\n' "$out" | sed -n 1p)" = "$score_line" ] || fail "$2: zomi printed: $out"
  [ "$(printf '%s\n' "$out" | sed -n 2p)" = "$score_line" ] || fail "$2: zomi-compare printed: $out"
  echo "$2: zomi and zomi-compare print '$score_line'; import zomi gives $(printf '%s\n' "$out" | sed -n 3p)"
}

git clone -q "$source_dir" "$work/clone"
cd "$work/clone"

echo "== packages: $deb_build"
bash -c "$deb_build" > "$work/deb-build.log" 2>&1 || { tail -n 30 "$work/deb-build.log"; fail "making the packages failed"; }
debs=(build/packages/*.deb)
for deb in "${debs[@]}"; do echo "$(dpkg-deb -f "$deb" Package): $(dpkg-deb -f "$deb" Depends)"; done

if [ "$(id -u)" -eq 0 ] && command -v debootstrap >/dev/null; then
  echo "== packages: on a fresh $suite system (debootstrap --variant=minbase)"
  debootstrap --variant=minbase "$suite" "$system" "$mirror" > "$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log"; fail "debootstrap failed"; }
  mount -t proc proc "$system/proc"
  mkdir -p "$system/tmp/debs" "$system/tmp/samples" "$system/tmp/consumer"
  cp "${debs[@]}" "$system/tmp/debs/"
  cp data/astronaut.raw data/astronaut-q30.raw "$system/tmp/samples/"
  cp tests/install/libzomi_consumer/main.c tests/install/libzomi_consumer/CMakeLists.txt "$system/tmp/consumer/"
  in_system() {
    chroot "$system" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
      DEBIAN_FRONTEND=noninteractive bash -lc "$1"
  }
  # The tools that the checks use first, then the packages alone, as README says.
  in_system "apt-get update -qq && apt-get install -y -qq man-db pkg-config cmake gcc make" > "$work/apt-tools.log" 2>&1 ||
    { tail -n 20 "$work/apt-tools.log"; fail "installing the checking tools failed"; }
  in_system "cd /tmp/debs && apt-get install -y -qq ./*.deb" > "$work/apt-debs.log" 2>&1 ||
    { tail -n 20 "$work/apt-debs.log"; fail "apt-get install ./*.deb failed"; }
  packages=$(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Package; done | tr '\n' ' ')
  in_system "dpkg -L $packages | sort -u" > "$work/package-files"
  out=$(in_system "cd /tmp/samples && zomi astronaut.raw astronaut-q30.raw &&
    zomi-compare --size 256x256 astronaut.raw astronaut-q30.raw | tail -n 1 &&
    python3 -c 'import zomi; print(zomi.__file__)' && man zomi 2>/dev/null | head -n 4 | tail -n 1 &&
    pkg-config --modversion zomi &&
    cc /tmp/consumer/main.c \$(pkg-config --cflags --libs zomi) -o /tmp/pkg_consumer && /tmp/pkg_consumer astronaut.raw astronaut-q30.raw | tail -n 1 &&
    cmake -S /tmp/consumer -B /tmp/consumer-build -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build /tmp/consumer-build >/dev/null &&
    /tmp/consumer-build/consumer_shared astronaut.raw astronaut-q30.raw | tail -n 1 &&
    /tmp/consumer-build/consumer_static astronaut.raw astronaut-q30.raw | tail -n 1") ||
    fail "the installed packages do not work: $out"
  echo "$out" | sed 's/^/  /'
  [ "$(echo "$out" | sed -n 1p)" = "$score_line" ] && [ "$(echo "$out" | sed -n 2p)" = "$score_line" ] ||
    fail "the installed commands do not print '$score_line'"
  in_system "apt-get remove -y -qq --purge $packages" > "$work/apt-remove.log" 2>&1 || fail "apt-get remove failed"
  left=$(while read -r path; do [ -f "$system$path" ] || [ -L "$system$path" ] && echo "$path"; done < "$work/package-files" || true)
  [ -z "$left" ] || fail "removing the packages left: $left"
  echo "packages: installed with apt-get on a fresh $suite system, used, and removed without a trace"
else
  echo "== packages: not root or no debootstrap: unpacked into a scratch root with dpkg-deb instead"
  for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$work/unpacked"; done
  out=$("$work/unpacked/usr/bin/zomi" data/astronaut.raw data/astronaut-q30.raw &&
        "$work/unpacked/usr/bin/zomi-compare" --size 256x256 data/astronaut.raw data/astronaut-q30.raw | tail -n 1 &&
        PYTHONPATH="$work/unpacked/usr/lib/python3/dist-packages" python3 -c 'import zomi; print(zomi.__file__)') ||
    fail "the unpacked packages do not work: $out"
  echo "$out" | sed 's/^/  /'
fi

echo "== pip: $pip_lines"
new_home "$work/pip-home"
fresh "$work/pip-home" "set -e; cd $work/clone; export PIP_NO_INDEX=1; $pip_lines" > "$work/pip.log" 2>&1 ||
  { tail -n 30 "$work/pip.log"; fail "the pip route failed"; }
expect_uses "$work/pip-home" pip ". ~/venv/bin/activate &&"

echo "== cmake: $cmake_build; $cmake_install"
new_home "$work/cmake-home"
bash -c "$cmake_build" > "$work/cmake-build.log" 2>&1 || { tail -n 30 "$work/cmake-build.log"; fail "the CMake build failed"; }
fresh "$work/cmake-home" "cd $work/clone && $cmake_install" > "$work/cmake-install.log" 2>&1 ||
  { tail -n 30 "$work/cmake-install.log"; fail "the CMake install failed"; }
expect_uses "$work/cmake-home" cmake ""

echo "every install route works from a clean clone"

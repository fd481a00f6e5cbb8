#!/usr/bin/env bash
# Checks README's set-up on a fresh minimal Debian system: makes one with debootstrap, installs in
# it only the packages README's set-up section names (with apt-get's default settings), checks that
# make came along, copies a clean clone of this repository's HEAD into it, and runs README's first
# set-up command and then its install line verbatim, once as a normal user and once as root (and,
# as root, the install line without --prefix, into /usr/local). Each must exit 0, the set-up
# command must end with README's score line, and the installed program must print it too.
#
# Needs root, debootstrap, git and network access to a Debian mirror; not run by scripts/check.sh.
# Usage: sudo scripts/fresh_debian_check.sh [SUITE [MIRROR]]
#   SUITE   Debian release (default: this machine's, else bookworm)
#   MIRROR  (default: http://deb.debian.org/debian)
# KEEP=1 keeps the system under /tmp for a look afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
# README as committed: the clone that is checked is of HEAD.
readme_text=$(git show HEAD:README.md)

fail() {
  echo "fresh_debian_check.sh: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap and chroot)"
command -v debootstrap >/dev/null || fail "needs debootstrap (apt-get install debootstrap)"
command -v git >/dev/null || fail "needs git"

suite=${1:-$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")}
suite=${suite:-bookworm}
mirror=${2:-http://deb.debian.org/debian}

# The lines of README's code block between <!-- NAME-BEGIN --> and <!-- NAME-END -->.
readme_block() {
  printf '%s\n' "$readme_text" | sed -n "/<!-- $1-BEGIN -->/,/<!-- $1-END -->/p" | grep -v -e '^```' -e '^<!--'
}

setup=$(readme_block SETUP)
install=$(readme_block SETUP-INSTALL)
expected_score=$(printf '%s\n' "$readme_text" | grep -m 1 '^ZOMI = ')
# The package installation that README's set-up section names, e.g. "apt-get install cmake g++".
apt_line=$(printf '%s\n' "$readme_text" | sed -n '/^## Set-up/,/<!-- SETUP-BEGIN -->/p' | tr '\n' ' ' |
  grep -o 'apt-get install [a-z0-9+. -]*[a-z0-9+]' | head -n 1) || true
[ -n "$setup" ] || fail "README shows no set-up command"
[ -n "$install" ] || fail "README shows no install line"
[ -n "$expected_score" ] || fail "README shows no score line"
[ -n "$apt_line" ] || fail "README's set-up section names no apt-get install line"
system_install=${install/ --prefix \"\$HOME\/.local\"/}
[ "$system_install" != "$install" ] || fail "README's install line has no --prefix \"\$HOME/.local\""

root=$(mktemp -d /tmp/fresh-debian.XXXXXX)
chmod 755 "$root"  # the root folder of the new system, which its normal user must be able to enter
cleanup() {
  mountpoint -q "$root/proc" && umount "$root/proc"
  if [ "${KEEP:-0}" = 1 ]; then echo "kept: $root"; else rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT

echo "== debootstrap --variant=minbase $suite $root $mirror"
debootstrap --variant=minbase "$suite" "$root" "$mirror" > "$root.debootstrap.log" 2>&1 ||
  { tail -n 20 "$root.debootstrap.log"; rm -f "$root.debootstrap.log"; fail "debootstrap failed"; }
rm -f "$root.debootstrap.log"
mount -t proc proc "$root/proc"

in_chroot() {  # in_chroot USER HOME COMMAND: runs COMMAND with bash in the new system
  local path=/usr/local/bin:/usr/bin:/bin  # Debian's default PATH, with the sbin folders for root
  [ "$1" != root ] || path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  chroot --userspec="$1:$1" "$root" env -i HOME="$2" PATH="$path" LANG=C.UTF-8 bash -c "$3"
}

echo "== in the new system: $apt_line"
in_chroot root /root "apt-get update -qq && DEBIAN_FRONTEND=noninteractive ${apt_line/apt-get install/apt-get install -y -qq}" \
  > "$root/tmp/apt.out" 2>&1 || { tail -n 20 "$root/tmp/apt.out"; fail "'$apt_line' failed"; }
in_chroot root /root 'command -v make' >/dev/null || fail "'$apt_line' did not bring make"
in_chroot root /root 'dpkg-query -W -f="\${Package} \${Version}\n" cmake g++ make'

in_chroot root /root 'useradd -m newcomer'
git clone -q "$source_dir" "$root/home/newcomer/zomi"
git clone -q "$source_dir" "$root/root/zomi"
in_chroot root /root 'chown -R newcomer:newcomer /home/newcomer/zomi'

# run_step USER HOME NAME COMMAND EXPECTED_LAST_LINE: runs COMMAND in the clone of USER, shows
# its exit status and last line, and fails unless both are as expected.
run_step() {
  local out="$root/tmp/$1-$3.out" status=0
  echo "== as $1, in ~/zomi: $4"
  in_chroot "$1" "$2" "cd ~/zomi && $4" > "$out" 2>&1 || status=$?
  echo "exit status $status; last line: $(tail -n 1 "$out")"
  [ "$status" -eq 0 ] || { tail -n 30 "$out"; fail "$3 failed as $1"; }
  [ -z "$5" ] || [ "$(tail -n 1 "$out")" = "$5" ] || { tail -n 30 "$out"; fail "$3 as $1 did not end with '$5'"; }
}

# check_installed USER HOME PREFIX: the files under PREFIX are the program and its manual page, and
# the installed program scores the sample as README says.
check_installed() {
  local files
  files=$(in_chroot "$1" "$2" "cd $3 && find . -type f | sort")
  [ "$files" = "$(printf '%s\n' ./bin/zomi ./share/man/man1/zomi.1)" ] ||
    fail "the install line put other files than the program and its manual page under $3: $files"
  [ "$(in_chroot "$1" "$2" "cd ~/zomi && $3/bin/zomi data/astronaut.raw data/astronaut-q30.raw")" = "$expected_score" ] ||
    fail "the program installed under $3 does not print '$expected_score'"
  echo "installed under $3: $(echo "$files" | tr '\n' ' ')and $3/bin/zomi prints '$expected_score'"
}

run_step newcomer /home/newcomer setup "$setup" "$expected_score"
run_step newcomer /home/newcomer install "$install" ""
check_installed newcomer /home/newcomer /home/newcomer/.local

run_step root /root setup "$setup" "$expected_score"
run_step root /root install "$install" ""
check_installed root /root /root/.local
run_step root /root system-install "$system_install" ""
check_installed root /root /usr/local

echo "README's set-up works on a fresh $suite system with only '$apt_line' installed"

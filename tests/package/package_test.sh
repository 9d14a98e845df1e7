#!/bin/sh
# Package and install checks, one step per call:
#   package_test.sh SOURCE WORK "TOOLS" STEP
# SOURCE is the source tree, WORK a scratch directory of these tests, TOOLS
# the sysop's programs built beside nmgate.  Steps:
#   build     make package, into a build tree of its own, without GoogleTest
#   contents  the files, control fields and maintainer scripts of the package
#   lintian   no error from lintian
#   install   as root: dpkg -i, the programs, manual pages and systemd units
#             of the installed package, dpkg -r, nothing left behind
#   prefix    make install into a scratch prefix without apt, make clean,
#             make uninstall, nothing left under the prefix
# Exit code 77: the step cannot run on this machine (said why).
set -eu
src=$1 work=$2 tools=$3 step=$4
debbuild=$work/deb-build
programs="nmgate $tools"
# Started from inside `make test`: the makes below are runs of their own.
unset MAKEFLAGS MFLAGS MAKELEVEL

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIPPED: $*"; exit 77; }

the_deb() {
  set -- "$debbuild"/nmgate_*.deb
  [ $# = 1 ] && [ -f "$1" ] || fail "not one package in $debbuild: $*"
  echo "$1"
}

# The manual pages the package must hold: every program's page in the
# source tree, and nmpost's whenever nmpost is built.
pages() {
  for p in $programs; do
    if [ -f "$src/$p.1" ] || [ "$p" = nmpost ]; then echo "$p"; else echo "note: no $p.1 in the source tree" >&2; fi
  done
}

# The package version from the built program's banner "NMGATE - v0.82<beta
# sign>": 0.82~beta for a beta, 0.82 for a release.
expected_version() {
  banner=$("$debbuild/nmgate" --version | LC_ALL=C grep -a ' - v') || fail "no banner from nmgate --version"
  number=$(printf '%s\n' "$banner" | LC_ALL=C sed -n 's/.* - v\([0-9][0-9]*\.[0-9][0-9]*\).*/\1/p')
  [ -n "$number" ] || fail "no version number in the banner: $banner"
  if printf '%s\n' "$banner" | LC_ALL=C grep -aq "$(printf '\341')"; then echo "$number~beta"; else echo "$number"; fi
}

step_build() {
  rm -rf "$debbuild"
  make -C "$src" package BUILD="$debbuild" CMAKE_ARGS=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  deb=$(the_deb)
  version=$(expected_version)
  name="nmgate_${version}_$(dpkg --print-architecture).deb"
  [ "$(basename "$deb")" = "$name" ] || fail "package $(basename "$deb"), expected $name"
  echo "built $deb"
}

step_contents() {
  deb=$(the_deb)
  dpkg-deb --contents "$deb"
  listing=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
  expect="./usr/share/doc/nmgate/README.md ./usr/share/doc/nmgate/copyright
    ./usr/share/doc/nmgate/changelog.gz ./usr/share/doc/nmgate/examples/NMGATE.CFG
    ./usr/share/doc/nmgate/examples/after-nmgate
    ./usr/lib/systemd/system/nmgate.service ./usr/lib/systemd/system/nmgate.timer"
  for p in $programs; do expect="$expect ./usr/bin/$p"; done
  for p in $(pages); do expect="$expect ./usr/share/man/man1/$p.1.gz"; done
  for f in $expect; do
    printf '%s\n' "$listing" | grep -qxF "$f" || fail "$f is not in the package"
  done
  # Nothing else: no live configuration under /etc, no enabled unit, no
  # file outside the package's own places.
  stray=$(printf '%s\n' "$listing" | grep -v -e '/$' \
    -e '^\./usr/bin/' -e '^\./usr/share/man/man1/' -e '^\./usr/share/doc/nmgate/' \
    -e '^\./usr/lib/systemd/system/nmgate\.' || true)
  [ -z "$stray" ] || fail "unexpected files in the package: $stray"
  [ "$(dpkg-deb -f "$deb" Section)" = net ] || fail "section is not net"
  dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "no libc6 in Depends: $(dpkg-deb -f "$deb" Depends)"
  dpkg-deb -f "$deb" Description | grep -q 'FidoNet' || fail "no description"
  scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v -x -e './' -e './control' -e './md5sums' || true)
  [ -z "$scripts" ] || fail "maintainer scripts in the package: $scripts"
  echo "Depends: $(dpkg-deb -f "$deb" Depends)"
}

step_lintian() {
  deb=$(the_deb)
  if ! command -v lintian >/dev/null 2>&1; then
    [ -z "${CI:-}" ] || fail "lintian is not installed"
    skip "lintian is not installed (tools/install-deps.sh installs it)"
  fi
  status=0
  out=$(lintian --fail-on error --pedantic --display-info "$deb" 2>&1) || status=$?
  printf '%s\n' "$out"
  [ "$status" = 0 ] || fail "lintian ended with $status"
  ! printf '%s\n' "$out" | grep -q '^E: ' || fail "lintian reports errors"
}

step_install() {
  deb=$(the_deb)
  [ "$(id -u)" = 0 ] || skip "not root: the package is not installed"
  # One package test at a time on this machine, from any build tree.
  if command -v flock >/dev/null 2>&1; then
    exec 9>"${TMPDIR:-/tmp}/nmgate-package-test.lock"
    flock -w 600 9 || fail "another package test holds the lock"
  fi
  if dpkg-query -W -f '${Status}' nmgate 2>/dev/null | grep -q ' installed$'; then
    [ -z "${CI:-}" ] || fail "a package nmgate is installed already"
    skip "a package nmgate is installed on this system: left alone"
  fi
  trap 'dpkg -r nmgate >/dev/null 2>&1 || true' EXIT
  trap 'exit 1' INT TERM HUP
  dpkg -i "$deb"
  for p in $programs; do [ -x "/usr/bin/$p" ] || fail "/usr/bin/$p is not installed"; done
  /usr/bin/nmgate --version | grep -q 'NMGATE - v' || fail "nmgate --version shows no banner"
  man -w $(pages) || fail "man -w does not find every page"
  units="/usr/lib/systemd/system/nmgate.service /usr/lib/systemd/system/nmgate.timer"
  if command -v systemd-analyze >/dev/null 2>&1; then
    # Unknown keys and bad values are only warnings to it: any word fails.
    # The pages of Documentation= are checked by man -w above; man itself
    # is not run here (it needs its own user to drop privileges to).
    out=$(systemd-analyze verify --man=no $units 2>&1) || fail "systemd-analyze verify fails: $out"
    [ -z "$out" ] || fail "systemd-analyze verify warns: $out"
    echo "systemd-analyze verify: both units pass"
  else
    echo "systemd-analyze is not installed: the units are not verified"
  fi
  dpkg -r nmgate
  trap - EXIT INT TERM HUP
  for f in $(dpkg-deb --contents "$deb" | awk '{ print $6 }' | grep -v '/$' | sed 's/^\.//'); do
    [ ! -e "$f" ] || fail "$f is left after dpkg -r"
  done
  ! dpkg-query -W -f '${Status}' nmgate 2>/dev/null | grep -q ' installed$' || fail "still installed"
  echo "installed and removed cleanly"
}

step_prefix() {
  prefix=$work/prefix build=$work/prefix-build shims=$work/shims
  rm -rf "$prefix" "$build" "$shims"
  mkdir -p "$prefix" "$shims"
  # Package tools that `make install` must not start.
  for tool in apt-get apt dpkg sudo; do
    printf '#!/bin/sh\necho "$0 $*" >> "%s/called"\nexit 1\n' "$shims" > "$shims/$tool"
    chmod +x "$shims/$tool"
  done
  PATH=$shims:$PATH make -C "$src" install PREFIX="$prefix" BUILD="$build" \
    CMAKE_ARGS=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  [ ! -f "$shims/called" ] || fail "make install ran: $(cat "$shims/called")"
  [ -z "$(find "$build" -name unit_tests -o -name e2e_tests)" ] || fail "make install built the tests"
  for p in $programs; do [ -x "$prefix/bin/$p" ] || fail "$prefix/bin/$p is not installed"; done
  for p in $(pages); do [ -f "$prefix/share/man/man1/$p.1.gz" ] || fail "no page $p.1.gz"; done
  grep -qxF "ExecStart=$prefix/bin/nmgate -P/var/lib/nmgate -C/etc/nmgate/NMGATE.CFG" \
    "$prefix/lib/systemd/system/nmgate.service" || fail "the service does not start $prefix/bin/nmgate"
  "$prefix/bin/nmgate" --version | grep -q 'NMGATE - v' || fail "the installed nmgate does not run"
  [ -f "$prefix/share/nmgate/install_manifest.txt" ] || fail "no install manifest beside the files"
  make -C "$src" clean BUILD="$build" SANITIZE_BUILD="$build"
  [ ! -e "$build" ] || fail "make clean left $build"
  make -C "$src" uninstall PREFIX="$prefix" BUILD="$build"
  left=$(find "$prefix" -mindepth 1)
  [ -z "$left" ] || fail "left under the prefix after make uninstall: $left"
  rm -rf "$prefix" "$shims"
  echo "installed into $prefix and removed without the build tree"
}

case $step in
  build) step_build ;;
  contents) step_contents ;;
  lintian) step_lintian ;;
  install) step_install ;;
  prefix) step_prefix ;;
  *) fail "unknown step $step" ;;
esac

#!/bin/sh
# Installs the Debian packages that the build and the tests need, when any
# is missing: the compiler and CMake, GoogleTest, the fixed clock for whole
# runs (faketime), the tosser used as a test peer (crashmail), clang with
# its sanitizer and fuzzer runtimes, and for the package tests the package
# checker (lintian), dpkg-shlibdeps (dpkg-dev, with file) and man (man-db).
# The runtime package is the one of the
# installed clang's version (libclang-rt-NN-dev for clang NN), or, with clang
# not yet installed, of the clang-NN that the clang package depends on.
# Needs root and apt-get to install; says what is missing otherwise.
set -eu
packages="cmake g++ make libgtest-dev faketime crashmail clang e2fsprogs lintian dpkg-dev file man-db"

can_install=""
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then can_install=1; fi
updated=""

# The major version of the clang on PATH ("" when there is none).
installed_clang() {
  command -v clang >/dev/null 2>&1 || return 0
  clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\)\..*/\1/p' | head -n 1
}

# The major version of the clang the package archive would install: the
# clang-NN that the clang package depends on ("" when apt cannot say).
archive_clang() {
  command -v apt-cache >/dev/null 2>&1 || return 0
  apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' |
    head -n 1
}

version=$(installed_clang)
if [ -z "$version" ]; then
  # clang is missing and will be installed: ask the archive which one comes.
  if [ -n "$can_install" ]; then
    apt-get update
    updated=1
  fi
  version=$(archive_clang)
fi
if [ -n "$version" ]; then
  packages="$packages libclang-rt-$version-dev"
else
  # No version to go by: the runtime of the archive's default clang.
  packages="$packages libclang-rt-dev"
fi

missing=""
for pkg in $packages; do
  dpkg -s "$pkg" >/dev/null 2>&1 || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0
if [ -n "$can_install" ]; then
  echo "installing:$missing"
  [ -n "$updated" ] || apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
else
  echo "missing Debian packages:$missing (install them as root: apt-get install$missing)" >&2
fi

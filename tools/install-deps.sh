#!/bin/sh
# Installs the Debian packages that the build and the tests need, when any
# is missing: the compiler and CMake, GoogleTest, the fixed clock for whole
# runs (faketime), the tosser used as a test peer (crashmail), clang with
# its sanitizer and fuzzer runtimes, and for the package tests the package
# checker (lintian), dpkg-shlibdeps (dpkg-dev, with file) and man (man-db).
# Needs root and apt-get to install; says what is missing otherwise.
set -eu
packages="cmake g++ make libgtest-dev faketime crashmail clang libclang-rt-14-dev e2fsprogs lintian dpkg-dev file man-db"
missing=""
for pkg in $packages; do
  dpkg -s "$pkg" >/dev/null 2>&1 || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "installing:$missing"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
else
  echo "missing Debian packages:$missing (install them as root: apt-get install$missing)" >&2
fi

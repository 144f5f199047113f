#!/usr/bin/env bash
# Installs what building and testing linemate needs on Debian, where it is missing:
# the compilers, CMake, GoogleTest's sources, Wine, clang-format, the Japanese locales, what
# the packaging test uses (dpkg-shlibdeps for the .deb's dependencies, lintian), what makes the
# Windows installer (wixl, msibuild of msitools), man and groff for the test of the manual pages,
# e2fsprogs for the tests on a small ext4, liblz4, which the block codec's tests read and write
# blocks with (the program itself links none of it), and Debian's Dask, which the cluster program
# in cluster/ runs on and its tests start a local cluster of.
set -euo pipefail

packages=()
need() { command -v "$1" >/dev/null 2>&1 || packages+=("$2"); }
need cmake cmake
need make make
need g++ g++
need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64
need wine wine
need clang-format clang-format
need clang++ clang
need python3 python3
need hyperfine hyperfine
need dpkg-shlibdeps dpkg-dev
need lintian lintian
need wixl wixl
need msibuild msitools
need man man-db
need preconv groff-base
need mkfs.ext4 e2fsprogs
[ -x /usr/bin/time ] || packages+=(time)
[ -f /usr/include/benchmark/benchmark.h ] || packages+=(libbenchmark-dev)
[ -f /usr/include/lz4hc.h ] || packages+=(liblz4-dev)
# localedef itself is always there; the locale sources come with the locales package.
[ -f /usr/share/i18n/locales/ja_JP ] || packages+=(locales)
[ -f /usr/src/googletest/CMakeLists.txt ] || packages+=(googletest)
dpkg -s wine64 >/dev/null 2>&1 || packages+=(wine64)
dpkg -s python3-dask >/dev/null 2>&1 || packages+=(python3-dask)
dpkg -s python3-distributed >/dev/null 2>&1 || packages+=(python3-distributed)
# libFuzzer's runtime, which the clang package itself does not bring.
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || packages+=(libclang-rt-14-dev)

if [ ${#packages[@]} -gt 0 ]; then
  echo "installing: ${packages[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${packages[@]}"
fi

# ja_JP.UTF-8 gives Wine code page 932; ja_JP.SJIS is a native Shift_JIS locale for the tests.
if ! locale -a | grep -qi '^ja_JP\.utf8$'; then
  localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8
fi
# fr_FR.UTF-8 has a thousands separator of several bytes (U+202F): the Linux summary shows it on a
# terminal and a space in a Shift_JIS stream; the Windows program replaces it by a comma.
if ! locale -a | grep -qi '^fr_FR\.utf8$'; then
  localedef -i fr_FR -c -f UTF-8 fr_FR.UTF-8
fi
if ! locale -a | grep -qi '^ja_JP\.sjis$'; then
  # localedef warns that Shift_JIS is not ASCII-compatible and exits non-zero, yet writes the locale.
  localedef -i ja_JP -c -f SHIFT_JIS ja_JP.SJIS || locale -a | grep -qi '^ja_JP\.sjis$'
fi

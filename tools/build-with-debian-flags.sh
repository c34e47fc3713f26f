#!/usr/bin/env bash
# Configures, builds and tests the project the way a Debian package build
# does: the compiler and linker flags of dpkg-buildflags with every hardening
# feature, CMAKE_BUILD_TYPE=None so that those flags are the only ones, and
# then checks that the programs came out hardened. Warnings are errors here,
# as in every CI build, so that the distribution's flags raise none.
# Usage: tools/build-with-debian-flags.sh [BUILD_DIR]   (default build/debian-flags)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/debian-flags}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS; like debhelper, hand them over with the compiler's.
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
echo "CXXFLAGS=$CXXFLAGS"
echo "LDFLAGS=$LDFLAGS"

cmake --fresh -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DWARNINGS_AS_ERRORS=ON \
  -DBUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j 8 --timeout 300
tools/check-elf-hardening.sh "$build"/bin/garments "$build"/bin/planner "$build"/bin/lamps

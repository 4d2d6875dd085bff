#!/usr/bin/env bash
# Builds everything and runs every test headless. Arguments go to ctest (-R data: one folder).
#   MIROVAN_SANITIZE=1   build with AddressSanitizer and UndefinedBehaviorSanitizer in its own
#                        folder (build-sanitize) and run the tests there
#   MIROVAN_BUILD_DIR    the build folder (default build, or build-sanitize)
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
sanitize=${MIROVAN_SANITIZE:-0}
if [ "$sanitize" = 1 ]; then
  # The build sets the sanitizers' run options for the tests (CMakeLists.txt).
  build=${MIROVAN_BUILD_DIR:-build-sanitize}
else
  build=${MIROVAN_BUILD_DIR:-build}
fi
if [ "$sanitize" = 1 ]; then
  # -O1 with line tables only: the sanitizers' reports keep file and line, the
  # build is much cheaper than an optimised one with full debug information.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
        -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DMIROVAN_SANITIZE=ON >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIROVAN_SANITIZE=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"

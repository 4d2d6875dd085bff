#!/usr/bin/env bash
# Builds everything and runs every test headless. Arguments go to ctest (-R data: one folder).
#   MIROVAN_SANITIZE=1   build with AddressSanitizer and UndefinedBehaviorSanitizer in its own
#                        folder (build-sanitize) and run the tests there
#   MIROVAN_SANITIZE_DEBUG=1   the sanitized build with line tables (file and line in its reports)
#   MIROVAN_BUILD_DIR    the build folder (default build, or build-sanitize)
#   MIROVAN_TEST_LOAD=N  runs the tests beside N busy processes (each spins one core), as on a
#                        machine busy with other work; they end with the script
# The tests link the folder libraries as shared libraries (each test program stays small); the
# program for users is built apart by run.sh, with static ones.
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
  # -O1 without debug information (the cheapest build the sanitizers run well in: their
  # reports name the functions; MIROVAN_SANITIZE_DEBUG=1 adds line tables for file and line),
  # and no benchmarks (they are run from the normal build).
  debug=-g0
  [ "${MIROVAN_SANITIZE_DEBUG:-0}" = 1 ] && debug=-g1
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 $debug" \
        -DCMAKE_C_FLAGS_DEBUG="-O1 $debug" -DMIROVAN_SANITIZE=ON -DMIROVAN_SHARED_LIBS=ON \
        -DMIROVAN_BUILD_BENCH=OFF >/dev/null
else
  # Optimised as the programs are, with line tables only: backtraces keep file and line, and
  # full debug information would cost a third of the build.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DMIROVAN_SANITIZE=OFF -DMIROVAN_SHARED_LIBS=ON >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
load=${MIROVAN_TEST_LOAD:-0}
busy=()
if [ "$load" -gt 0 ] 2>/dev/null; then
  # Started after the build, so only the tests run beside them; ended however the script ends.
  trap 'status=$?; kill "${busy[@]}" 2>/dev/null; wait "${busy[@]}" 2>/dev/null || true; exit $status' EXIT
  for _ in $(seq "$load"); do
    ( trap - EXIT; while :; do :; done ) &
    busy+=($!)
  done
  echo "running the tests beside $load busy processes"
fi
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"

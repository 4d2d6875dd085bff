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
  build=${MIROVAN_BUILD_DIR:-build-sanitize}
  # Findings fail the test that makes them. Leak reports are off: Qt's plugins, fonts and
  # platform integration keep allocations alive until the process ends, which is not a
  # fault of ours; addressing errors and undefined behaviour still stop the test.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  build=${MIROVAN_BUILD_DIR:-build}
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIROVAN_SANITIZE="$([ "$sanitize" = 1 ] && echo ON || echo OFF)" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"

#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and
# runs the test suite there (the screenshot tests excepted: they time a real X session).
# Leak detection is off: Qt's platform plugins keep a few objects until exit.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TARVEX_ASAN_DIR:-$ROOT/build-asan}"

bash "$ROOT/scripts/deps.sh"
# Also while building: test discovery runs the test programs.
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEX_SANITIZE=ON -DTARVEX_BUILD_BENCH=OFF
cmake --build "$BUILD" --parallel
cd "$BUILD"
ctest --output-on-failure --timeout 600 -LE screenshot "$@"

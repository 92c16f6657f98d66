#!/usr/bin/env bash
# Configures and builds Tarvex out of tree in build/ (or $TARVEX_BUILD_DIR). Idempotent.
# Extra arguments go to the configure step (-DCMAKE_BUILD_TYPE=Debug, -DTARVEX_WERROR=ON, ...);
# a build type chosen once stays in the cache. Installs nothing: run.sh and test.sh do.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TARVEX_BUILD_DIR:-$ROOT/build}"

cmake -S "$ROOT" -B "$BUILD" -G Ninja "$@"
cmake --build "$BUILD" --parallel

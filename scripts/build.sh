#!/usr/bin/env bash
# Configures and builds Tarvex out of tree in build/ (or $TARVEX_BUILD_DIR). Idempotent.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TARVEX_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/deps.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$BUILD" --parallel

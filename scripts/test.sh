#!/usr/bin/env bash
# Installs what is missing, builds Tarvex and runs every test with ctest.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TARVEX_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/build.sh"
cd "$BUILD"
ctest --output-on-failure --timeout 600 "$@"

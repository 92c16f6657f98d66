#!/usr/bin/env bash
# Installs what is missing, builds and starts Tarvex.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TARVEX_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/deps.sh"
bash "$ROOT/scripts/build.sh"
exec "$BUILD/src/main/tarvex"

#!/usr/bin/env bash
# Installs what is missing, builds Tarvex and runs every test with ctest.
# Under CI (CI set) warnings are errors, and before the suite the whole suite also runs
# under the sanitizers and every fuzz target runs for 30 s. Extra arguments go to ctest
# (-L slow, -LE slow, ...).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TARVEX_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/deps.sh"
if [ -n "${CI:-}" ]; then
  bash "$ROOT/scripts/build.sh" -DTARVEX_WERROR=ON
  bash "$ROOT/scripts/sanitize.sh"
  bash "$ROOT/scripts/fuzz.sh" 30
else
  bash "$ROOT/scripts/build.sh"
fi
cd "$BUILD"
ctest --output-on-failure --timeout 600 "$@"

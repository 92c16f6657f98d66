#!/usr/bin/env bash
# Installs what is missing, builds Tarvex and runs every test with ctest.
# Under CI (CI set) the lines the last commit changed are checked against .clang-format,
# warnings are errors, before the suite the whole suite also runs under
# the sanitizers and every fuzz target runs for 30 s, and after it the suite runs again
# with the FFT forced onto its SSE2 path. Extra arguments go to ctest
# (-L slow, -LE slow, ...).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TARVEX_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/deps.sh" gnuradio
if [ -n "${CI:-}" ]; then
  bash "$ROOT/scripts/check_format.sh"
  bash "$ROOT/scripts/build.sh" -DTARVEX_WERROR=ON
  bash "$ROOT/scripts/sanitize.sh"
  bash "$ROOT/scripts/fuzz.sh" 30
else
  bash "$ROOT/scripts/build.sh"
fi
cd "$BUILD"
ctest --output-on-failure --timeout 600 "$@"
if [ -n "${CI:-}" ]; then
  # Once more as on a processor without AVX2: the FFT's SSE2 butterflies throughout.
  echo "== the whole suite with TARVEX_FFT_ISA=sse2"
  TARVEX_FFT_ISA=sse2 ctest --output-on-failure --timeout 600 "$@"
fi

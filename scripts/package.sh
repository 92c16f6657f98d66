#!/usr/bin/env bash
# Builds the Debian package in build-package/ (Release) and checks it with lintian.
# The .deb lands in build-package/; install it with: sudo apt install ./build-package/tarvex_*.deb
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TARVEX_PACKAGE_DIR:-$ROOT/build-package}"

bash "$ROOT/scripts/deps.sh"
bash "$ROOT/scripts/deps.sh" lintian
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_BENCH=OFF
cmake --build "$BUILD" --parallel
(cd "$BUILD" && cpack -G DEB)
deb="$(ls -t "$BUILD"/tarvex_*.deb | head -1)"
lintian --tag-display-limit 0 "$deb"
echo "package: $deb"

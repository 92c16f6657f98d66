#!/usr/bin/env bash
# Installs the Debian 12 packages Tarvex needs to build, run and test.
# Idempotent: only missing packages are installed, and apt is only updated when needed.
set -euo pipefail

# Extra package names given as arguments are installed too (lintian for the package script).
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5svg5-dev libqt5svg5
  libgtest-dev libgmock-dev
  libfftw3-dev
  libtirpc-dev rpcsvc-proto libavahi-client-dev
  util-linux iproute2
  fonts-dejavu-core
  clang libclang-rt-14-dev clang-format
  xvfb xauth
  desktop-file-utils appstream dpkg-dev
  pybind11-dev python3-dev python3-numpy python3-pytest python3-scipy python3-jsonschema
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

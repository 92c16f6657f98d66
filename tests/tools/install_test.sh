#!/usr/bin/env bash
# Installs Tarvex into a temporary prefix (and, as root, unpacks the Debian package) and runs
# the installed programs from a folder that is not the build folder: tarvex-cli on a state
# file, tarvex offscreen with a file to recall. Also validates the desktop entry and the
# AppStream metadata.
set -euo pipefail
# Pipes end in "grep > /dev/null", not "grep -q": grep -q stops reading at the first match and,
# under pipefail, the writer's SIGPIPE would fail the test at random.
BUILD="$(cd "$1" && pwd)"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

check_install() {  # PREFIX
  local prefix="$1" work="$TMP/work-$(basename "$1")"
  mkdir -p "$work"
  cd "$work"
  printf '[DataSource]\nm_symbolLength=300\n[Modulation]\nm_selectedApskQamModulation=19\n' > design.ini
  "$prefix/bin/tarvex-cli" --state design.ini --output out.ARB > summary.txt
  grep -q "^samples 600 " summary.txt
  head -c 200 out.ARB | grep "ModulationType,64QAM" > /dev/null
  # The window: it must come up and stay up with a file to recall (here one that is not a
  # state file: it starts with the preset and reports the file).
  QT_QPA_PLATFORM=offscreen "$prefix/bin/tarvex" missing.ini > tarvex.log 2>&1 &
  local pid=$!
  sleep 3
  kill -0 "$pid"
  kill "$pid"; wait "$pid" || true
  desktop-file-validate "$prefix/share/applications/tarvex.desktop"
  appstreamcli validate --no-net "$prefix/share/metainfo/org.tarvex.Tarvex.metainfo.xml" > /dev/null
  test -s "$prefix/share/icons/hicolor/48x48/apps/tarvex.png"
  zcat "$prefix/share/man/man1/tarvex-cli.1.gz" | grep "tarvex-cli" > /dev/null
  # The Python module, where it was built: importable from where it was installed.
  local module=""
  if [ -d "$prefix/lib" ]; then
    module="$(find "$prefix/lib" -name 'tarvex.cpython-*.so' | head -1)"
  fi
  if [ -n "$module" ]; then
    PYTHONPATH="$(dirname "$module")" /usr/bin/python3 -c \
      "import tarvex; assert tarvex.Design(symbols=300).compute().samples.size == 600" > /dev/null
  fi
  echo "install ok: $prefix"
}

cmake --install "$BUILD" --prefix "$TMP/prefix" > /dev/null
check_install "$TMP/prefix"

# A user's own install: cmake --install --prefix ~/.local, then import tarvex with nothing set.
if [ -f "$BUILD/src/python/cmake_install.cmake" ]; then
  mkdir -p "$TMP/home"
  cmake --install "$BUILD" --prefix "$TMP/home/.local" > /dev/null
  (cd "$TMP" && env -u PYTHONPATH -u PYTHONUSERBASE HOME="$TMP/home" /usr/bin/python3 -c \
    "import tarvex, os; assert tarvex.__file__.startswith(os.environ['HOME'] + '/.local/')" > /dev/null)
  echo "user install ok"
fi

if [ "$(id -u)" = "0" ] && command -v dpkg >/dev/null && command -v cpack >/dev/null; then
  if ! (cd "$BUILD" && cpack -G DEB -B "$TMP/deb-out" > "$TMP/cpack.log" 2>&1); then
    cat "$TMP/cpack.log" "$TMP"/deb-out/_CPack_Packages/*/DEB/*.log 2>/dev/null || true
    exit 1
  fi
  deb="$(ls "$TMP"/deb-out/tarvex_*.deb | head -1)"
  dpkg-deb --info "$deb" | grep "Depends:.*libqt5core5a" > /dev/null
  if [ -f "$BUILD/src/python/cmake_install.cmake" ]; then
    dpkg-deb --info "$deb" | grep "Depends:.*python3-numpy" > /dev/null
    dpkg-deb --contents "$deb" | grep "usr/lib/python3/dist-packages/tarvex" > /dev/null
  fi
  dpkg -x "$deb" "$TMP/deb-root"
  check_install "$TMP/deb-root/usr"
fi

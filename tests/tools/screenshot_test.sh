#!/usr/bin/env bash
# Starts the real program under Xvfb, waits for the first (preset) result to be drawn,
# grabs the screen to a PNG in the build folder and checks that the spectrum is drawn.
set -euo pipefail
TARVEX="$1"; GRAB="$2"; OUT="$3"
rm -f "$OUT"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c "
  '$TARVEX' & pid=\$!
  ok=1
  for i in \$(seq 1 30); do
    sleep 1
    if '$GRAB' '$OUT'; then ok=0; break; fi
  done
  kill \$pid; wait \$pid || true
  exit \$ok
"

#!/bin/sh
# Runs a test program inside a private network namespace where only loopback exists, so
# that instrument tests can reach nothing but the fake instrument on 127.0.0.1. Needs root;
# elsewhere the program runs as it is (the fake then uses unprivileged ports).
if [ "$(id -u)" = "0" ] && command -v unshare >/dev/null 2>&1 && unshare -n true 2>/dev/null; then
    exec unshare -n sh -c 'ip link set lo up 2>/dev/null || true; TARVEX_NETNS=1 exec "$0" "$@"' "$@"
fi
exec "$@"

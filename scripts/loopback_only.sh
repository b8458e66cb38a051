#!/usr/bin/env bash
# Runs a command with loopback as its only network, so that nothing it starts can reach beyond
# this machine: in a network namespace of its own, with lo up (127.0.0.1 and ::1). Root gets one
# directly; another user inside a user namespace of its own, and the command runs under the
# user's own ids again. Where no namespace can be made, it says why in one line and runs the
# command with the machine's network.
set -euo pipefail
self=$(realpath "$0")

# Inside the new namespace: lo up, then the command, as the given ids when they are given.
if [ "${1:-}" = --inside ]; then
    shift
    ip link set lo up
    if [ "$1" = --as ]; then
        uid=$2 gid=$3
        shift 3
        exec unshare --user --map-user="$uid" --map-group="$gid" -- "$@"
    fi
    exec "$@"
fi

[ $# -gt 0 ] || { echo "usage: $0 command [argument...]" >&2; exit 2; }

if [ "$(id -u)" -eq 0 ]; then
    enter=(unshare --net -- "$self" --inside)
else
    enter=(unshare --user --map-root-user --net -- "$self" --inside --as "$(id -u)" "$(id -g)")
fi
if ! command -v ip >/dev/null; then
    reason="ip is missing (scripts/deps.sh installs iproute2)"
elif ! reason=$("${enter[@]}" true 2>&1); then
    reason=$(printf '%s' "${reason:-unshare failed}" | tail -n 1)
else
    exec "${enter[@]}" "$@"
fi
echo "Tests run with the machine's network: no network namespace could be made ($reason)."
exec "$@"

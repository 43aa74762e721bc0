#!/bin/sh
# Runs one test program with no network: in a network namespace of its own
# where no interface is up, whose names are looked up only in a hosts file that
# holds localhost and through a resolver on loopback, both its own. Every
# other name fails to resolve on this machine, and nothing the test sends can
# leave it. When the namespace cannot be made the test fails; it is never skipped.
set -eu

if [ "$#" -lt 1 ]; then
    echo "usage: $0 TEST-PROGRAM [ARGUMENTS...]" >&2
    exit 2
fi
if ! command -v unshare >/dev/null 2>&1; then
    echo "run-offline: unshare is missing (util-linux has it)" >&2
    exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-offline.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
printf '127.0.0.1 localhost\n::1 localhost\n' >"$scratch/hosts"
printf 'nameserver 127.0.0.1\n' >"$scratch/resolv.conf"
# Only the files and the resolver above: no lookup through a local daemon,
# whose socket the namespace would not cut off.
printf 'hosts: files dns\n' >"$scratch/nsswitch.conf"

# Root makes the namespaces itself; anyone else through a user namespace of their own.
if [ "$(id -u)" = 0 ]; then
    isolate="unshare --net --mount"
else
    isolate="unshare --user --map-root-user --net --mount"
fi

status=0
# shellcheck disable=SC2016,SC2086
$isolate sh -c '
    scratch=$1
    shift
    for file in hosts resolv.conf nsswitch.conf; do
        if ! mount --bind "$scratch/$file" "/etc/$file"; then
            echo "run-offline: could not put a $file of its own in place" >&2
            exit 1
        fi
    done
    exec "$@"
' run-offline "$scratch" "$@" || status=$?
exit "$status"

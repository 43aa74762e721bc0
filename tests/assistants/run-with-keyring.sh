#!/bin/sh
# Runs one test program against a Secret Service of its own: a private D-Bus
# session with a fresh, unlocked GNOME keyring in a scratch folder, so the
# user's own keyring is never touched. When the keyring cannot be started the
# test fails; it is never skipped.
set -eu

if [ "$#" -lt 1 ]; then
    echo "usage: $0 TEST-PROGRAM [ARGUMENTS...]" >&2
    exit 2
fi
for tool in dbus-run-session dbus-send dbus-monitor gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "run-with-keyring: $tool is missing (scripts/setup installs it)" >&2
        exit 1
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-keyring.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -m 700 "$scratch/runtime" "$scratch/data" "$scratch/config" "$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data" \
       XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
# Without a desktop named, QtKeychain talks to the Secret Service, never to a wallet.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_SESSION_VERSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID \
      GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
export CORVANE_PRIVATE_KEYRING="$scratch"

status=0
# shellcheck disable=SC2016
dbus-run-session -- sh -c '
    # A non-empty password: an empty one leaves the collection locked.
    if ! printf "%s" "corvane-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
        echo "run-with-keyring: gnome-keyring-daemon did not start" >&2
        exit 1
    fi
    tries=0
    until dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ]; then
            echo "run-with-keyring: the keyring never offered the Secret Service" >&2
            exit 1
        fi
        sleep 0.1
    done
    "$@"
' run-with-keyring "$@" || status=$?
exit "$status"

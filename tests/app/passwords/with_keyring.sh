#!/bin/sh
# Runs a test program against a private Secret Service: a D-Bus session of its own with a fresh,
# unlocked gnome-keyring whose files live in a temporary home that is removed afterwards.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
HOME=$home XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data dbus-run-session -- sh -c '
  printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' sh "$@"

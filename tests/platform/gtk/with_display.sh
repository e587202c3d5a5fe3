#!/bin/sh
# Runs a test program on a private X server (Xvfb on a free display) with a temporary home, so
# that GTK and WebKit find a display and keep their files out of the user's.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
HOME=$home XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  XDG_CONFIG_HOME=$home/config GDK_BACKEND=x11 NO_AT_BRIDGE=1 \
  xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$@"

#!/usr/bin/env bash
# Pictures of the desktop notes on a virtual display where a real notification
# server (Debian's dunst) answers on a session bus of their own.
#
#   tools/notes_pictures.sh BUILD_FOLDER OUT_FOLDER
set -euo pipefail
BUILD=${1:?build folder}
OUT=${2:?folder for the pictures}
HERE=$(cd "$(dirname "$0")" && pwd)
command -v dunst >/dev/null || { echo "notes_pictures: dunst is needed (Debian: dunst)" >&2; exit 1; }
mkdir -p "$OUT"
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1280x820x24" dbus-run-session -- bash -c '
  set -e
  dunst -config "$1" >"$XDG_RUNTIME_DIR/dunst.log" 2>&1 &
  server=$!
  for _ in $(seq 1 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q true && break
    sleep 0.1
  done
  status=0
  QT_QPA_PLATFORM=xcb "$2/tools/orlavi-notes-tour" --out "$3" || status=$?
  kill $server 2>/dev/null || true
  exit $status' _ "$HERE/notes-dunstrc" "$BUILD" "$OUT"

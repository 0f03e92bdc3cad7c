#!/usr/bin/env bash
# The program's window takes the keyboard when it opens, also on an X server
# without a window manager: typed keys sign in, and a window shortcut (Ctrl+6,
# the sixth sidebar item) works after signing in, with the pointer outside the
# window and no click at all. Runs inside xvfb-run; $1 is the build folder.
set -euo pipefail
BUILD=$1
work=$(mktemp -d)
trap 'kill ${APP_PID:-} ${DEMO_PID:-} 2>/dev/null || true; rm -rf "$work"' EXIT

"$BUILD/demo/orlavi-demo" --port 0 --db "$work/demo.db" --reset >"$work/demo.out" 2>"$work/demo.err" &
DEMO_PID=$!
site=""
for _ in $(seq 1 100); do
  site=$(sed -n 's/^listening on \(http:[^ ]*\).*/\1/p' "$work/demo.out" | head -1)
  [ -n "$site" ] && break
  sleep 0.1
done
[ -n "$site" ] || { echo "the demo service did not start" >&2; cat "$work/demo.err" >&2; exit 1; }

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
# No session bus: the credential store falls back to memory for the run. A
# runtime folder of its own: an ORLAVI already running elsewhere is not this one.
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
  QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="orlavi.api.debug=true" \
  "$BUILD/host/orlavi" --site "$site" >"$work/app.out" 2>"$work/app.err" &
APP_PID=$!

# Whatever the pointer is over gets no keys that way: it is away from the window.
xdotool mousemove 1590 990

window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name '^ORLAVI$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window showed" >&2; cat "$work/app.err" >&2; exit 1; }

focused=""
for _ in $(seq 1 50); do
  focused=$(xdotool getwindowfocus 2>/dev/null || true)
  [ "$focused" = "$window" ] && break
  sleep 0.1
done
if [ "$focused" != "$window" ]; then
  echo "the window ($window) was not given the keyboard (the focus is on ${focused:-nothing})" >&2
  exit 1
fi

wait_for_request() { # path pattern, what it means
  for _ in $(seq 1 200); do
    grep -q "$1" "$work/app.err" && return 0
    sleep 0.1
  done
  echo "$2: no request matching $1" >&2
  cat "$work/app.err" >&2
  exit 1
}

sleep 1.5 # the sign-in form has its first field focused
xdotool type --delay 15 'ada@orlavi.test'
xdotool key Tab
xdotool type --delay 15 'learner-2025'
xdotool key Return
wait_for_request '"/api/v1/home"' "signing in by keyboard"
sleep 1.5
xdotool key ctrl+6
wait_for_request 'calendar' "Ctrl+6 after signing in"

# The file chooser, a window of its own, opened and closed by keys: the keyboard
# comes back to the program's window. (The demo's third assignment to do has
# two files: the page opens on the list of work to do, Down, Down reaches it;
# on its page Tab, Tab from the first control reaches "Add files".)
xdotool key ctrl+3
wait_for_request 'assignments"' "Ctrl+3"
sleep 1.5
xdotool key Down Down Return
wait_for_request 'assignments/[0-9]' "Enter on the third assignment"
sleep 1.5
xdotool key Tab Tab space
chooser=""
for _ in $(seq 1 50); do
  chooser=$(xdotool search --onlyvisible --name '^Open' 2>/dev/null | head -1 || true)
  [ -n "$chooser" ] && break
  sleep 0.1
done
[ -n "$chooser" ] || { echo "the file chooser did not open (has the demo's third assignment changed?)" >&2; exit 1; }
sleep 0.5
xdotool key Escape
focused=""
for _ in $(seq 1 50); do
  focused=$(xdotool getwindowfocus 2>/dev/null || true)
  [ "$focused" = "$window" ] && break
  sleep 0.1
done
if [ "$focused" != "$window" ]; then
  echo "after the file chooser the keyboard did not come back to the window (it is on ${focused:-nothing})" >&2
  exit 1
fi
# Again from the button that opened it, now with a file: its whole path typed
# and Enter attach it, Tab reaches "Hand in" and Space hands the work in.
printf '%%PDF-1.4 my answer' >"$work/home/my-answer.pdf"
xdotool key space
for _ in $(seq 1 50); do
  xdotool search --onlyvisible --name '^Open' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 0.5
xdotool type --delay 15 "$work/home/my-answer.pdf"
xdotool key Return
sleep 1.5
xdotool key Tab space
wait_for_request 'assignments/[0-9]*/submit' "handing in with a file by keys"
sleep 1.5
lists=$(grep -c 'assignments" ' "$work/app.err" || true)
xdotool key Escape # back to the list, which loads again
for _ in $(seq 1 50); do
  [ "$(grep -c 'assignments" ' "$work/app.err" || true)" -gt "$lists" ] && break
  sleep 0.1
done
if [ "$(grep -c 'assignments" ' "$work/app.err" || true)" -le "$lists" ]; then
  echo "Escape after the file chooser did not go back to the list" >&2
  exit 1
fi
echo "the window took the keyboard: signed in, moved on, handed in a file through the file chooser and came back by keys alone"

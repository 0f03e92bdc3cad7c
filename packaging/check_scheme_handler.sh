#!/usr/bin/env bash
# The desktop hands orlavi:// links to the program: installs the build into a
# temporary prefix, registers its desktop entry as the handler of the scheme in
# a private XDG data and config home, starts the installed program, then has
# xdg-open open links and checks that the running program was given them.
# Run under a virtual display (xvfb-run): xdg-open looks for a scheme handler
# only when there is a display.
set -euo pipefail
BUILD=$1
[ -n "${DISPLAY:-}" ] || { echo "no display: run under xvfb-run" >&2; exit 1; }

work=$(mktemp -d)
running=""
cleanup() {
  [ -n "$running" ] && kill "$running" 2>/dev/null || true
  [ -n "$running" ] && wait "$running" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

prefix=$work/prefix
cmake --install "$BUILD" --prefix "$prefix" >/dev/null

export HOME=$work/home XDG_DATA_HOME=$prefix/share XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_DATA_DIRS=/usr/share XDG_CONFIG_DIRS=/etc/xdg
# No desktop environment: xdg-open takes its generic way, through the mime database.
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION BROWSER
# No session bus: the credential store fails fast and nothing is stored, so the
# program shows the sign-in page without asking the service anything.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
export QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="orlavi.app.debug=true"
export PATH=$prefix/bin:$PATH

entry=example.orlavi.Orlavi.desktop
update-desktop-database "$XDG_DATA_HOME/applications"
grep -q '^x-scheme-handler/orlavi=.*example.orlavi.Orlavi.desktop' "$XDG_DATA_HOME/applications/mimeinfo.cache" || {
  echo "the installed desktop entry does not declare the orlavi scheme" >&2
  exit 1
}
# Launchers other than xdg-open (gio, the desktops' own) pass the link only where Exec says %u.
grep -qx 'Exec=orlavi %u' "$XDG_DATA_HOME/applications/$entry" || {
  echo "the installed desktop entry does not pass the link on (Exec=orlavi %u)" >&2
  exit 1
}
xdg-mime default "$entry" x-scheme-handler/orlavi
handler=$(xdg-mime query default x-scheme-handler/orlavi)
[ "$handler" = "$entry" ] || { echo "the scheme's handler is '$handler', not $entry" >&2; exit 1; }

log=$work/running.log
"$prefix/bin/orlavi" --site http://127.0.0.1:9 >"$work/running.out" 2>"$log" &
running=$!
for _ in $(seq 1 100); do
  [ -S "$XDG_RUNTIME_DIR/orlavi.socket" ] && break
  kill -0 "$running" 2>/dev/null || { echo "the program ended at start:" >&2; cat "$log" >&2; exit 1; }
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/orlavi.socket" ] || { echo "the program did not listen" >&2; exit 1; }

# Waits until the running program's debug output has LINE.
expect() {
  for _ in $(seq 1 100); do
    grep -qxF "$1" "$log" && return 0
    sleep 0.1
  done
  echo "the running program did not log: $1" >&2
  cat "$log" >&2
  exit 1
}

xdg-open 'orlavi://open/invoice/3/981'
expect "orlavi.app: link: \"orlavi://open/invoice/3/981\""
xdg-open 'orlavi://open/page/assignments?school=greenfield-academy'
expect "orlavi.app: link: \"orlavi://open/page/assignments?school=greenfield-academy\""
# A hostile address reaches the program only as "refused": nothing of it is passed on.
xdg-open 'orlavi://open/child/3/../../submit' || true
expect "orlavi.app: a link that does not read was refused"
if grep -q 'submit' "$log"; then
  echo "the refused address was passed on" >&2
  exit 1
fi
kill -0 "$running" || { echo "the running program ended" >&2; exit 1; }
echo "xdg-open handed each link to the running program"

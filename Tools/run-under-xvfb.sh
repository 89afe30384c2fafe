#!/usr/bin/env bash
# Runs a command against an X server of its own: a fresh Xvfb on a display
# number the server picks itself (-displayfd), so that entries running at
# the same time never share or collide on one; optionally with a window
# manager on it. The server (and the manager) end with the command, whose
# exit status this script returns.
#
# Usage: run-under-xvfb.sh [--wm <openbox|none>] [--size WxH] -- <command...>
set -uo pipefail
wm=none
size=1280x1024
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) wm="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "run-under-xvfb: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "run-under-xvfb: no command" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null; then
  echo "run-under-xvfb: Xvfb is not installed (package xvfb)" >&2
  exit 1
fi

work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The display number arrives on the descriptor once the server listens.
# Without -noreset the server resets whenever its last client leaves, and a
# client connecting during the reset is refused: tests that connect one
# after another would fail now and then.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=""
if ! read -r -t 20 number <"$work/displayfd" || [ -z "$number" ]; then
  echo "run-under-xvfb: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

case "$wm" in
  none) ;;
  openbox)
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    # Ready once it has claimed the screen's window-manager selection; a
    # command started before that would see no manager at all.
    ready=no
    for _ in $(seq 1 300); do
      if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then ready=yes; break; fi
      if ! kill -0 "$wm_pid" 2>/dev/null; then break; fi
      sleep 0.1
    done
    if [ "$ready" != yes ]; then
      echo "run-under-xvfb: openbox did not take the screen:" >&2
      cat "$work/wm.log" >&2
      exit 1
    fi
    ;;
  *) echo "run-under-xvfb: unknown window manager $wm" >&2; exit 2 ;;
esac

"$@"
status=$?
exit "$status"

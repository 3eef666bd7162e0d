# Sourced by the scripts that run Windows programs: keeps one wineserver
# warm for the whole run and gives dialogs an X display. Both are stopped
# again when the sourcing script exits.
#
# Wine's helper processes inherit the standard handles of the first program
# that starts them, and anything waiting for that program's output would
# then wait for them too; so they are started here, detached from ours.

pevrosa_wine_session_end() {
  if [ -n "${PEVROSA_OWN_WINESERVER:-}" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "${PEVROSA_XVFB_PID:-}" ]; then
    kill "$PEVROSA_XVFB_PID" >/dev/null 2>&1 || true
  fi
}
trap pevrosa_wine_session_end EXIT

export WINEDEBUG="${WINEDEBUG:--all}"

if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" </dev/null >/dev/null 2>&1 &
  PEVROSA_XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$display_file")"
  rm -f "$display_file"
fi

# A server that is already running (another run's) answers with an error;
# it serves us as well, and is left running at the end.
if wineserver -p </dev/null >/dev/null 2>&1; then
  PEVROSA_OWN_WINESERVER=1
fi
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true

#!/usr/bin/env bash
# Takes a picture of the plug-in's settings dialog as a user sees it: builds
# if needed, opens the dialog through `pevrosa-host config` in a Wine desktop
# on an X server of its own, saves the dialog alone as a PNG file (default
# out/dialog.png, or the path given) and closes it again with Esc.
#   scripts/screenshot-dialog.sh docs/dialog.png
set -euo pipefail
cd "$(dirname "$0")/.."

picture=${1:-out/dialog.png}
build_dir=${PEVROSA_BUILD_DIR:-build/windows}

# A display of our own, whatever DISPLAY says: nothing else is drawn on it,
# and the dialog never opens on the user's screen. The rest of this script
# runs again inside that session, once it has what it needs: xdotool finds
# the dialog's window and presses Esc in it; xwininfo (x11-utils) says where
# it is.
if [ -z "${PEVROSA_SCREENSHOT_SESSION:-}" ]; then
  scripts/setup.sh xdotool x11-utils
  cmake --preset windows -B "$build_dir" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)"
  PEVROSA_SCREENSHOT_SESSION=1 exec env -u DISPLAY scripts/wine-session.sh scripts/screenshot-dialog.sh "$@"
fi

# A Wine desktop paints its windows itself, title bar and frame included, as
# Windows does; without one, an X server with no window manager shows the
# dialog without its title.
wine explorer /desktop=pevrosa-screenshot,480x360 "$build_dir/host/pevrosa-host.exe" config \
  "$build_dir/plugin/Pevrosa.auo2" </dev/null >/dev/null 2>&1 &
host_pid=$!

# Each of Wine's windows in the desktop is an X window of its own, named
# after its title.
if ! dialog=$(timeout 60 xdotool search --sync --onlyvisible --name '^Pevrosaの設定$'); then
  echo "screenshot-dialog: the dialog did not open" >&2
  exit 1
fi
# xwininfo gives the window's outer corner; xdotool's position is one
# border width off.
read -r x y width height < <(xwininfo -id "$dialog" | awk '
  /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
  /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')

mkdir -p "$(dirname "$picture")"
# An X window can be mapped before Wine has painted it: wait until two
# pictures half a second apart are the same, and more than a blank.
/usr/bin/python3 - "$picture" "$x" "$y" "$width" "$height" <<'EOF'
import os
import sys
import time

from PIL import ImageGrab

picture, x, y, width, height = sys.argv[1], *map(int, sys.argv[2:])
box = (x, y, x + width, y + height)
previous = None
for _ in range(60):
    time.sleep(0.5)
    shot = ImageGrab.grab(bbox=box, xdisplay=os.environ["DISPLAY"]).convert("RGB")
    settled = previous is not None and shot.tobytes() == previous.tobytes()
    if settled and len(shot.getcolors(1 << 24)) > 2:
        break
    previous = shot
else:
    sys.exit("screenshot-dialog: the dialog never settled")
shot.save(picture, optimize=True)
EOF

# Esc as a user presses it (a key sent to the window itself would have its
# release sent after the window is gone).
xdotool windowfocus --sync "$dialog" key Escape
wait "$host_pid" || true
echo "The dialog: $picture"

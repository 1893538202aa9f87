#!/usr/bin/env bash
# with-window-manager.sh WIDTHxHEIGHT[+WIDTHxHEIGHT...] PROGRAM [ARGUMENTS...]
# Runs a window test on a real X server with a window manager that frames its windows (title bar and
# borders) as an office desktop does: Xvfb on a display of its own choosing, openbox on it; both stop
# with the program, whose exit status is the script's. Several sizes make as many screens side by side,
# top edges in line, the first the primary one.
set -u
IFS=+ read -r -a screens <<<"$1"
shift
width=0
height=0
for s in "${screens[@]}"; do
  width=$((width + ${s%x*}))
  height=$((height > ${s#*x} ? height : ${s#*x}))
done
for tool in Xvfb openbox xprop $([ ${#screens[@]} -gt 1 ] && echo xrandr); do
  command -v "$tool" >/dev/null || { echo "$tool is missing (the tests' packages)" >&2; exit 1; }
done

folder=$(mktemp -d)
xvfb=
wm=
stop() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$folder"
}
trap stop EXIT

# Xvfb picks a free display (tests run side by side) and writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do
  grep -q '^[0-9]' "$folder/display" 2>/dev/null && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start:" >&2; cat "$folder/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=:$(head -n 1 "$folder/display")
# The window manager is up once it has announced itself on the root window.
openbox --sm-disable >"$folder/openbox.log" 2>&1 &
wm=$!
up=
for _ in $(seq 200); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then up=1; break; fi
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.05
done
[ -n "$up" ] || { echo "openbox did not come up on $DISPLAY:" >&2; cat "$folder/openbox.log" >&2; exit 1; }

# Several screens are monitors of the one X screen (RandR), as a desktop spread over two displays is.
if [ ${#screens[@]} -gt 1 ]; then
  x=0
  output=$(xrandr --query | awk '/ connected/ { print $1; exit }')
  for i in "${!screens[@]}"; do
    s=${screens[$i]}
    # (The sizes in millimetres give 96 dots an inch.)
    xrandr --setmonitor "tapbill$i" "${s%x*}/$((${s%x*} * 254 / 960))x${s#*x}/$((${s#*x} * 254 / 960))+$x+0" "$output" \
      >/dev/null || exit 1
    x=$((x + ${s%x*}))
    output=none
  done
  # (xrandr leaves without waiting for the server to take it.)
  set=
  for _ in $(seq 100); do
    if xrandr --listmonitors | grep -q "^Monitors: ${#screens[@]}\$"; then set=1; break; fi
    sleep 0.05
  done
  [ -n "$set" ] || { echo "the screens were not set:" >&2; xrandr --listmonitors >&2; exit 1; }
fi

QT_QPA_PLATFORM=xcb "$@"

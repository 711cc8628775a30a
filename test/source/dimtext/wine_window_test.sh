#!/bin/bash
# The dialog program built for the system whose services our layer provides,
# on that system's real window and drawing services (wine, 64-bit), on a
# private Xvfb display: the window appears with its caption, the icon of
# group 128 and a fixed size, and Enter, Escape and the close button each end
# the program with status 0. Keeps for the picture comparison:
#   dimtext-win64.png          the client area as the services painted it
#   dimtext-win64-textout.txt  the services' own log of the TextOutA calls
# and writes win64-skip.txt (exit 77) only when wine64 or Xvfb is missing.
# Usage: wine_window_test.sh PROGRAM.exe LINUX_PROGRAM REQUEST_CLOSE PREFIX ARTIFACTS
set -u
exe=$1 linux_prog=$2 request_close=$3 prefix=$4 artifacts=$5
wine=/usr/lib/wine/wine64
mkdir -p "$artifacts"
rm -f "$artifacts"/win64-skip.txt "$artifacts"/dimtext-win64.png "$artifacts"/dimtext-win64-textout.txt

skip() {
  echo "$*" | tee "$artifacts/win64-skip.txt"
  exit 77
}
fail() { echo "FAIL: $*"; exit 1; }

[ -x "$wine" ] || skip "wine64 is not installed ($wine missing; the package is wine64)"
command -v Xvfb >/dev/null || skip "Xvfb is not installed (the package is xvfb)"
[ -f "$exe" ] || fail "no program at $exe: build the host tree first"
echo "running $exe under $wine"

# A screen of 1440 x 960 at 96 dots per inch measures a whole number of
# millimetres on both axes (381 x 254), so a metric mapping scale taken from
# the screen's size in whole millimetres is still exactly 96/254 pixel per
# 0.1 mm, as in our layer, and the two pictures can be compared pixel for
# pixel.
xvfb_log=$artifacts/xvfb-win64.log
display_file=$artifacts/xvfb-win64.display
: >"$display_file"
Xvfb -displayfd 3 -screen 0 1440x960x24 -dpi 96 -nolisten tcp -noreset \
  3>"$display_file" >"$xvfb_log" 2>&1 &
xvfb=$!
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "${wine%/*}/wineserver" -k 2>/dev/null
  kill $xvfb 2>/dev/null
  wait $xvfb 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 $xvfb 2>/dev/null || fail "Xvfb ended before it took a display: $(cat "$xvfb_log")"
  sleep 0.1
done
read -r display <"$display_file" || fail "Xvfb did not take a display within 10 s"
export DISPLAY=":$display"

# The prefix is made once per build tree; it takes a while.
if [ ! -f "$prefix/system.reg" ]; then
  echo "making the wine prefix $prefix"
  timeout 300 "$wine" wineboot -i || fail "wineboot could not make the prefix $prefix"
fi
# The services log only the one call the comparison needs.
"$wine" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /d gdi32.TextOutA /f >/dev/null ||
  fail "could not limit wine's call log to TextOutA"

find_window() {  # SECONDS: the id of the window called Dimtext, or nothing
  # A search can meet a window that goes while it looks (wine makes and
  # drops helper windows as a program starts), so it is repeated.
  local wid
  for _ in $(seq $(($1 * 5))); do
    wid=$(xdotool search --name '^Dimtext$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && { echo "$wid"; return; }
    sleep 0.2
  done
}

# The icon that our layer gives the window manager, to compare with wine's.
"$linux_prog" &
pid=$!
wid=$(find_window 10)
[ -n "$wid" ] || { kill $pid; fail "the Linux program showed no window"; }
xprop -id "$wid" -notype _NET_WM_ICON >"$artifacts/icon-linux.txt"
"$request_close" "$wid"
wait $pid

# The first lines of xprop's drawing of an icon list: the 32 x 32 image.
big_icon() { sed -n '1,/^[[:space:]]*$/p' "$1" | head -n 34; }

gone() {  # WID PID ACTION: the window goes within 5 s, the program ends with 0
  local wid=$1 pid=$2 action=$3
  for _ in $(seq 50); do
    xwininfo -id "$wid" >/dev/null 2>&1 || break
    sleep 0.1
  done
  xwininfo -id "$wid" >/dev/null 2>&1 && return 1
  # Wine's own shutdown of the process may take a moment on a busy machine.
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "$action: the window closed but the program did not end"; fi
  wait "$pid"
  local status=$?
  [ $status -eq 0 ] || fail "$action: exit status $status"
  return 0
}

for action in Return Escape close; do
  if [ $action = Return ]; then
    WINEDEBUG=+relay "$wine" "$exe" 2>"$artifacts/wine-relay.log" &
  else
    "$wine" "$exe" &
  fi
  pid=$!
  wid=$(find_window 60)
  [ -n "$wid" ] || { kill $pid; fail "$action: no window called Dimtext"; }

  xprop -id "$wid" WM_NAME | grep -q '"Dimtext"' || fail "caption: $(xprop -id "$wid" WM_NAME)"
  geometry=$(xwininfo -id "$wid")
  width=$(sed -n 's/^ *Width: //p' <<<"$geometry")
  height=$(sed -n 's/^ *Height: //p' <<<"$geometry")
  hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
  grep -q "minimum size: $width by $height" <<<"$hints" || fail "no fixed minimum size: $hints"
  grep -q "maximum size: $width by $height" <<<"$hints" || fail "no fixed maximum size: $hints"
  xprop -id "$wid" -notype _NET_WM_ICON >"$artifacts/icon-win64.txt"
  [ "$(big_icon "$artifacts/icon-win64.txt")" = "$(big_icon "$artifacts/icon-linux.txt")" ] ||
    fail "the window's 32 x 32 icon is not the one of group 128 that our layer shows (see icon-*.txt)"

  if [ $action = Return ]; then
    # The X window is the client area (the caption is the window manager's).
    # Taken once two shots agree and the square's fill is there.
    previous=
    for _ in $(seq 50); do
      import -window "$wid" "$artifacts/dimtext-win64.png" 2>/dev/null
      shot=$(md5sum <"$artifacts/dimtext-win64.png")
      [ "$shot" = "$previous" ] &&
        [ "$(convert "$artifacts/dimtext-win64.png" -format '%[hex:p{130,60}]' info:)" = FFFFC0 ] && break
      previous=$shot
      sleep 0.2
    done
    [ "$shot" = "$previous" ] || fail "the client area did not settle"
    echo "client area ${width}x${height}: $artifacts/dimtext-win64.png"
  fi

  # Without a window manager nothing gives the window the keyboard: give it
  # the focus, as a click would, before the key.
  case $action in
    Return|Escape)
      xdotool windowfocus --sync "$wid" 2>/dev/null
      sleep 0.5
      xdotool keydown --window "$wid" "$action" 2>/dev/null ;;
    close) "$request_close" "$wid" ;;
  esac
  gone "$wid" $pid $action || { kill $pid; fail "$action: the window is still there after 5 s"; }
  echo "$action ends the program with status 0"
  if [ $action = Return ]; then
    grep 'Call gdi32.TextOutA(' "$artifacts/wine-relay.log" >"$artifacts/dimtext-win64-textout.txt"
    [ -s "$artifacts/dimtext-win64-textout.txt" ] || fail "wine logged no TextOutA call"
  fi
done
echo "wine window test passed"

#!/bin/bash
# The dialog in a real window, on a private Xvfb display: it appears with
# its caption, its icons and its fixed size, it shows the same picture as
# the offscreen backend draws, and Enter, Escape and the close button each
# end the program at once with status 0. Keeps a screenshot in ARTIFACTS,
# named after the target (dimtext-window-TARGET.png).
# Usage: window_test.sh TARGET STAGED_PROGRAM FALLBACK REQUEST_CLOSE ARTIFACTS [EMULATOR...]
# The program runs under EMULATOR's words (the target's declaration gives
# them; none: it runs directly). FALLBACK (or "") is run when nothing is
# staged yet: the host build of the same sources, on the build machine's
# own target.
set -u
target=$1 staged=$2 fallback=$3 request_close=$4 artifacts=$5
shift 5
emulator=("$@")

fail() { echo "FAIL: $*"; exit 1; }

prog=$staged
if [ ! -x "$staged" ]; then
  [ -n "$fallback" ] || fail "$staged is not staged: run ./suite build"
  prog=$fallback
fi
echo "running ${emulator[*]} $prog ($target)"
mkdir -p "$artifacts"
unset AFX_BACKEND AFX_OUTPUT
reference=$artifacts/reference-$target.png
screenshot=$artifacts/dimtext-window-$target.png

# Xvfb picks a display number nobody uses, itself: it skips every number
# whose lock file or socket is taken, the abstract socket that another
# mount namespace's server may hold included, and writes the number it
# took once it accepts clients. Choosing the number here instead races
# with other servers and can end up talking to one of them.
xvfb_log=$artifacts/xvfb-$target.log
display_file=$artifacts/xvfb-$target.display
# Emptied here, not by the redirection below, which runs in the background
# child: the wait must not read a number left by an earlier run.
: >"$display_file"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
  3>"$display_file" >"$xvfb_log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
xvfb_failed() {
  echo "FAIL: $*"
  echo "Xvfb's own output ($xvfb_log):"
  sed 's/^/  /' "$xvfb_log"
  exit 1
}
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 $xvfb 2>/dev/null || xvfb_failed "Xvfb ended before it took a display"
  sleep 0.1
done
read -r display <"$display_file" || xvfb_failed "Xvfb did not take a display within 10 s"
export DISPLAY=":$display"
xdpyinfo >/dev/null 2>&1 || xvfb_failed "no X server answers on $DISPLAY"

# The size the client area must have: the offscreen picture's.
AFX_BACKEND=offscreen AFX_OUTPUT="$reference" "${emulator[@]}" "$prog" || fail "offscreen run failed"
read -r width height < <(identify -format '%w %h\n' "$reference")

wait_exit() {  # PID: waits up to 15 s (an emulated program ends slowly), then fails
  for _ in $(seq 150); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then kill "$1"; fail "$2: the program did not end"; fi
  wait "$1"
  local status=$?
  [ $status -eq 0 ] || fail "$2: exit status $status"
}

for action in Return Escape close; do
  "${emulator[@]}" "$prog" &
  pid=$!
  # Under emulation the program takes some seconds to start.
  wid=$(timeout 60 xdotool search --sync --name '^Dimtext$' | head -n 1)
  [ -n "$wid" ] || { kill $pid; fail "$action: no window called Dimtext"; }

  xprop -id "$wid" WM_NAME | grep -q '"Dimtext"' || fail "caption: $(xprop -id "$wid" WM_NAME)"
  geometry=$(xwininfo -id "$wid")
  grep -q "Width: $width\$" <<<"$geometry" || fail "width is not $width: $geometry"
  grep -q "Height: $height\$" <<<"$geometry" || fail "height is not $height: $geometry"
  hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
  grep -q "minimum size: $width by $height" <<<"$hints" || fail "no fixed minimum size: $hints"
  grep -q "maximum size: $width by $height" <<<"$hints" || fail "no fixed maximum size: $hints"
  icons=$(xprop -id "$wid" _NET_WM_ICON)
  grep -q "32 x 32" <<<"$icons" && grep -q "16 x 16" <<<"$icons" || fail "icons missing: $(head -c 200 <<<"$icons")"

  if [ $action = Return ]; then
    # The window shows the same picture the offscreen backend draws.
    same=no
    for _ in $(seq 100); do
      import -window "$wid" "$screenshot" 2>/dev/null
      diff=$(compare -metric AE "$screenshot" "$reference" null: 2>&1)
      [ "$diff" = 0 ] && { same=yes; break; }
      sleep 0.1
    done
    [ $same = yes ] || fail "the window's picture differs from the offscreen one in $diff pixels"
    echo "screenshot: $screenshot"
  fi

  case $action in
    # Only the press: the program is gone before a release could reach it.
    Return|Escape) xdotool keydown --window "$wid" "$action" ;;
    close) "$request_close" "$wid" ;;
  esac
  wait_exit $pid "$action"
  echo "$action ends the program"
done
echo "window test passed"

#!/bin/bash
# The built installer in a real window under a virtual X server, with mouse clicks and keys
# delivered by the X server (xdotool): an express installation driven by a person's hands.
#   window_e2e.sh BINARY_DIR
# Skipped (exit 77) where Xvfb or xdotool is missing.
set -eu
. "$(dirname "$0")/supported_adapter.sh"

bin=$1
for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed; the real window cannot be tried"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-e2e-window.XXXXXX")
trap 'rm -rf "$work"' EXIT
machine=$work/machine
"$bin/os2machine" create "$machine" >/dev/null
sed -i 's|^installed = .*|installed = []|' "$machine/machine.toml"
supported_adapter "$machine/machine.toml"

# The driver below runs inside the X session: it starts the installer, waits for each page by
# the screenshot the window system saves when a page becomes active, and clicks where the page
# shows its controls. Pages are 500 x 390 pixels, centred on the 1024 x 768 desktop.
cat >"$work/drive.sh" <<'EOF'
#!/bin/bash
set -u
work=$1
installer=$2
OS2_MACHINE=$work/machine OS2_DISPLAY=sdl OS2_SCREENSHOTS=$work/shots \
    "$installer" >"$work/stdout.txt" 2>"$work/stderr.txt" &
pid=$!

fail() {
    echo "FAIL (window): $*" >&2
    kill "$pid" 2>/dev/null
    exit 1
}

page() { # page ID: waits until the page has been shown, then a moment for it to settle
    for _ in $(seq 1200); do
        ls "$work/shots" 2>/dev/null | grep -q "dialog$1.png" && { sleep 0.3; return; }
        kill -0 "$pid" 2>/dev/null || fail "the installer ended before page $1"
        sleep 0.1
    done
    fail "page $1 did not appear: $(ls "$work/shots" 2>/dev/null)"
}

# The window may take a while on a busy machine: a minute before giving up.
window=
for _ in $(seq 600); do
    window=$(xdotool search --name "OS/2 desktop" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no desktop window"

left=262
top=189 # from the desktop's top edge to the page's top edge
at() { # at X Y: a point of the page, in its own pixels from its top left corner
    xdotool mousemove --window "$window" $((left + $1)) $((top + $2))
}
click() { at "$1" "$2"; sleep 0.1; xdotool click 1; }
next=(450 369)

page 330
# A press on Next that is dragged off the button and released elsewhere does nothing. Nothing
# is waited for here: had it moved on, the click on Next below would meet the licence page
# unticked and its box would stand in the list of pages checked at the end.
at "${next[@]}"
xdotool mousedown 1
sleep 0.1
at 300 200
xdotool mouseup 1
# The same for "Exit Installation": had it ended the installer, page 331 would never come.
at 70 369
xdotool mousedown 1
sleep 0.1
at 300 200
xdotool mouseup 1
click "${next[@]}"
page 331
# The licence by keyboard: the focus is on the agreement; Space ticks it, Enter is Next.
xdotool key space
sleep 0.2
xdotool key Return
page 336
xdotool key Return # express is ticked; Next is the default button
page 339
click "${next[@]}"
page 341
# "Reboot later" by keyboard: Tab reaches the radio group, Down picks the next choice, and
# Enter presses the default button, Finish.
xdotool key Tab
sleep 0.2
xdotool key Down
sleep 0.2
xdotool key Return
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Finish did not end the installer"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/stderr.txt")"
# Every page and box that became active, in order: exactly the pages clicked through (the
# progress page is saved only when the installation happens to pause while it is shown).
shots=$(ls "$work/shots" | sed 's/^[0-9]*-//' | grep -vx dialog340.png | tr '\n' ' ')
[ "$shots" = "dialog330.png dialog331.png dialog336.png dialog339.png dialog341.png " ] ||
    fail "the pages shown were $shots"
EOF
chmod +x "$work/drive.sh"

# xvfb-run's search for a free display starts at one number for everybody: two tests starting at
# once may share a server and click into each other's windows. Each starts its search elsewhere.
ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $((100 + $$ % 4000)) -s '-screen 0 1024x768x24' \
    "$work/drive.sh" "$work" "$bin/orv71-install"

[ -f "$machine/drives/C/ORV/qzoption.exe" ] || { echo "FAIL (window): nothing installed" >&2; exit 1; }
if "$bin/os2machine" events "$machine" | grep -q 'restart requested'; then
    echo "FAIL (window): Reboot later requested a restart" >&2
    exit 1
fi
echo "ok (window)"

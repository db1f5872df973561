#!/bin/bash
# An express installation over a machine holding a previous version (older files) and a large
# CONFIG.SYS, killed with SIGKILL at points spread over the whole run, then started again with a
# script that accepts the recovery and leaves. Each time the drives and the desktop must equal
# either the machine before the run or the complete installation: the latter exactly when the
# killed run had extracted all of its packages (from there on a run is finished, not undone).
# In the mode "abort" the run is stopped at a question instead and its copied files removed
# again: killed anywhere in that, the machine must come back as it was before.
#   crash_e2e.sh BINARY_DIR [KILL_POINTS] [express|abort]
set -eu

bin=$1
points=${2:-40}
mode=${3:-express}
suite=crash
. "$(dirname "$0")/machine_runs.sh"

express=$complete_script
leave='wait 330
click 258'

# The machine before the run.
pristine=$work/pristine
quiet_machine "$pristine"
for f in OS2/DLL/ORVDISP.DLL OS2/DLL/ORVGRADD.DLL OS2/VODEZIV.IVA ORV/qzoption.exe ORV/readme.txt; do
    mkdir -p "$pristine/drives/C/$(dirname "$f")"
    printf 'previous version of %s\r\n' "$f" >"$pristine/drives/C/$f"
    touch -d '1990-01-01' "$pristine/drives/C/$f"
done
seq 1 40000 | sed 's/^/REM previous setting /' >>"$pristine/drives/C/CONFIG.SYS"
killed_script=$express
if [ "$mode" = abort ]; then
    # The package's last member meets a newer file: Cancel there, then Yes to removing.
    printf 'the user'"'"'s own\r\n' >"$pristine/drives/C/ORV/whatsnew.txt"
    touch -d '2030-01-01' "$pristine/drives/C/ORV/whatsnew.txt"
    killed_script="$express_script
wait 269
click 267
wait msgbox
answer OK
wait msgbox
answer Yes
wait 341
click 371"
fi

run() { # run MACHINE SCRIPT: plays the script to its end; prints the exit code
    printf '%s\n' "$2" >"$work/input.txt"
    set +e
    OS2_MACHINE=$1 OS2_DISPLAY=headless OS2_INPUT=$work/input.txt \
        timeout 120 "$installer" >/dev/null 2>>"$work/stderr.txt"
    echo $?
    set -e
}

# The last section of the product in the machine's log: its lines, or nothing.
last_section() {
    local log="$1/drives/C/OS2/INSTALL/KVINST.LOG"
    [ -f "$log" ] || return 0
    tr -d '\r' <"$log" | awk '/^\[Kelvane Oravel\]$/{s=""} {s = s $0 "\n"} END{printf "%s", s}'
}


snapshot before "$pristine"
cp -a "$pristine" "$work/reference"
start=$(date +%s%N)
code=$(run "$work/reference" "$killed_script")
duration=$(($(date +%s%N) - start))
if [ "$mode" = abort ]; then
    [ "$code" -eq 6 ] || fail "the reference run ended with $code"
    matches before "$work/reference" KVBACKUP >/dev/null 2>&1 || fail "the reference run was not undone"
else
    [ "$code" -eq 0 ] || fail "the reference installation failed"
fi
snapshot complete "$work/reference"

undone=0
finished=0
for k in $(seq 1 "$points"); do
    machine=$work/m
    rm -rf "$machine"
    cp -a "$pristine" "$machine"
    printf '%s\n' "$killed_script" >"$work/killed.txt"
    OS2_MACHINE=$machine OS2_DISPLAY=headless OS2_INPUT=$work/killed.txt \
        "$installer" >/dev/null 2>&1 &
    pid=$!
    delay=$((duration * k / (points + 1)))
    sleep "$(printf '%d.%09d' $((delay / 1000000000)) $((delay % 1000000000)))"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true

    section=$(last_section "$machine")
    expect=before
    if printf '%s' "$section" | grep -q '^<Extracted>'; then expect=complete; fi
    script=$leave
    if [ -n "$section" ] && ! printf '%s' "$section" | grep -q '^<End>$'; then
        script="wait msgbox
answer Yes
$leave"
    fi
    code=$(run "$machine" "$script")
    [ "$code" -eq 5 ] || fail "kill point $k: the next start ended with $code: $(tail -3 "$work/stderr.txt")"
    found=$(find "$machine/drives" -name '*.kv$' | head -3)
    [ -z "$found" ] || fail "kill point $k: temporaries left: $found"
    if ! matches "$expect" "$machine" KVBACKUP >/dev/null 2>&1; then
        diff -rq -x KVINST.LOG -x KVBACKUP "$work/$expect" "$machine/drives" >&2 || true
        fail "kill point $k (after $((delay / 1000000)) ms): not the machine $expect the run"
    fi
    [ "$expect" = before ] && undone=$((undone + 1)) || finished=$((finished + 1))
done
echo "$points kill points over a run of $((duration / 1000000)) ms: $undone as before, $finished complete"

# Sourced by the end-to-end scripts that run whole installations and removals: a quiet machine,
# the express road as a script, playing a script, and the machine's state to compare with later.
# The sourcing script sets bin, work, machine, drives and defines fail.
. "$(dirname "${BASH_SOURCE[0]}")/supported_adapter.sh"

installer=$bin/orv71-install

# quiet_machine [DIR]: a fresh machine with a supported adapter and no FTP client, so that the
# wizard starts on its first page without a notice and skips the update check.
quiet_machine() {
    local dir=${1:-$machine}
    "$bin/os2machine" create "$dir" >/dev/null
    supported_adapter "$dir/machine.toml"
    sed -i "s|^installed = .*|installed = []|" "$dir/machine.toml"
}

# The express installation from the first page to the last (Reboot later, Finish).
express_script='wait 330
click 371
wait 331
click 361
click 371
wait 336
click 362
click 371
wait 339
click 371'
complete_script="$express_script
wait 341
click 368
click 371"

# play CODE SCRIPT [ARGUMENT] [PROGRAM]: runs the installer with the script's lines and expects
# the exit code.
play() {
    printf '%s\n' "$2" >"$work/input.txt"
    set +e
    OS2_MACHINE=$machine OS2_DISPLAY=headless OS2_INPUT=$work/input.txt \
        timeout 120 "${4:-$installer}" ${3:+"$3"} >"$work/stdout.txt" 2>"$work/stderr.txt"
    code=$?
    set -e
    [ "$code" -eq "$1" ] || fail "exit code $code, expected $1: $(cat "$work/stderr.txt")"
}

log_of() { tr -d '\r' <"$drives/C/OS2/INSTALL/KVINST.LOG"; }
# The desktop's objects as a tree (a store never written is the fresh machine's desktop).
desktop() { "$bin/os2machine" desktop "${1:-$machine}" | grep -v '^(no objects created yet'; }

# snapshot NAME [MACHINE]: the drives and the desktop as they are now, to compare with later.
snapshot() {
    local dir=${2:-$machine}
    rm -rf "$work/$1"
    cp -a "$dir/drives" "$work/$1"
    desktop "$dir" >"$work/$1.desktop"
}
# matches NAME [MACHINE] [EXCLUDED...]: the drives and the desktop equal the snapshot, the install
# log and the excluded names aside.
matches() {
    local name=$1 dir=${2:-$machine}
    shift $(($# < 2 ? $# : 2))
    local excluded=(-x KVINST.LOG)
    for x in "$@"; do excluded+=(-x "$x"); done
    diff -rq "${excluded[@]}" "$work/$name" "$dir/drives" >&2 &&
        desktop "$dir" | diff -u "$work/$name.desktop" - >&2
}

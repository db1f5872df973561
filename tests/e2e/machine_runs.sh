# Sourced by the end-to-end scripts that run whole installations and removals: their work folder,
# a quiet machine, the express road as a script, playing a script, the machine's state to compare
# with later, more drives and an FTP server. The sourcing script sets bin, suite (a word for its
# work folder) and, with cases, case_name.
. "$(dirname "${BASH_SOURCE[0]}")/supported_adapter.sh"

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kv-e2e-$suite.XXXXXX")
ftp_pid=
# At the end: no process of the script left, nothing of its folder (also files a case made
# immutable).
cleanup() {
    [ -n "$ftp_pid" ] && kill "$ftp_pid" 2>/dev/null
    jobs -p | xargs -r kill 2>/dev/null || true
    chattr -R -i "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
machine=$work/machine
drives=$machine/drives

fail() {
    echo "FAIL (${case_name:-$suite}): $*" >&2
    exit 1
}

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

# add_drive LETTER [FREE_MB]: one more drive, its table before the first one that is not a drive.
add_drive() {
    mkdir -p "$drives/$1"
    printf '\n[drive.%s]\nroot = "drives/%s"\n' "$1" "$1" >"$work/drive.toml"
    [ -n "${2:-}" ] && printf 'free_mb = %s\n' "$2" >>"$work/drive.toml"
    awk -v add="$(cat "$work/drive.toml")" '
        !done && /^\[/ && !/^\[drive\./ { print add; print ""; done = 1 }
        { print }
        END { if (!done) print add }' "$machine/machine.toml" >"$work/machine.toml"
    mv "$work/machine.toml" "$machine/machine.toml"
}

# An FTP server on loopback that serves update/zader2.ini with the given lines; the machine's
# host name of the maker's server points at it.
ftp_server() { # ftp_server LINES...
    mkdir -p "$work/ftp/update"
    printf '%s\r\n' "$@" >"$work/ftp/update/zader2.ini"
    port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -d "$work/ftp" >"$work/ftp.log" 2>&1 &
    ftp_pid=$!
    up=
    for _ in $(seq 100); do
        /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && { up=1; break; }
        kill -0 "$ftp_pid" 2>/dev/null || fail "the FTP server ended at start: $(cat "$work/ftp.log")"
        sleep 0.1
    done
    [ -n "$up" ] || fail "the FTP server did not listen on port $port within 10 s: $(cat "$work/ftp.log")"
    ftp_host "127.0.0.1:$port"
}

ftp_host() { # ftp_host ADDRESS: where the machine finds ftp.kelvane.example
    if grep -q '^\[network\]' "$machine/machine.toml"; then
        sed -i "/^\[network\]/,\$ { /^hosts = /d }" "$machine/machine.toml"
        sed -i "/^\[network\]/a hosts = { \"ftp.kelvane.example\" = \"$1\" }" "$machine/machine.toml"
    else
        printf '\n[network]\nhosts = { "ftp.kelvane.example" = "%s" }\n' "$1" >>"$machine/machine.toml"
    fi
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

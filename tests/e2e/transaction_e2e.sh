#!/bin/bash
# Installations that end in any way other than the plain one, headless with input scripts: a
# second installer, a reinstallation stopped halfway, a damaged installer, a CONFIG.SYS that
# cannot be rewritten, a log that cannot be opened. After each, the machine is as it was before,
# or the complete installation, and the exit code says which.
#   transaction_e2e.sh BINARY_DIR CASE
set -eu

bin=$1
case_name=$2
suite=transaction
. "$(dirname "$0")/machine_runs.sh"

# The drives equal a snapshot, the install log and the saved originals aside.
same_as() { # same_as NAME WHAT
    matches "$1" "$machine" KVBACKUP || fail "$2: the drives or the desktop differ"
}

case "$case_name" in
another_installer_running)
    # Two installers started side by side: the second is refused while the first runs, and the
    # first completes as if it had been alone.
    quiet_machine
    dd if=/dev/zero bs=1k count=512 2>/dev/null | tr '\0' 'x' | fold -w 80 |
        sed 's/^/REM /' >>"$drives/C/CONFIG.SYS"
    printf '%s\n' "$complete_script" >"$work/first.txt"
    OS2_MACHINE=$machine OS2_DISPLAY=headless OS2_INPUT=$work/first.txt \
        timeout 120 "$installer" >/dev/null 2>"$work/first.err" &
    first=$!
    # The first holds the machine's installer lock from its start to its end.
    lock="$machine/locks/KVINST_INSTALLER.lock"
    for _ in $(seq 200); do
        [ -e "$lock" ] && ! flock -n "$lock" true && break
        sleep 0.02
    done
    play 8 'wait msgbox
expect msgbox "Another installation is running on this computer.  Please wait until it has finished, then start Kelvane Oravel setup again."
answer OK'
    set +e
    wait "$first"
    code=$?
    set -e
    [ "$code" -eq 0 ] || fail "the first installer ended with $code: $(cat "$work/first.err")"
    [ "$(tr -d '\r' <"$drives/C/CONFIG.SYS" | grep -c 'VODEZIV')" -eq 1 ] ||
        fail "CONFIG.SYS does not hold the DEVICE line once"
    [ "$(tr -d '\r' <"$drives/C/CONFIG.SYS" | grep -c '^REM x')" -eq 6554 ] ||
        fail "CONFIG.SYS lost lines"
    [ "$(log_of | grep -c '^\[Kelvane Oravel\]')" -eq 1 ] || fail "not one section in the log"
    [ "$(desktop | grep -c '<ORV_')" -eq 11 ] || fail "not eleven desktop objects: $(desktop)" ;;
reinstall_abort_yes | reinstall_abort_no)
    # Over a complete installation, a reinstallation stopped at its question: Yes gives back
    # the earlier installation byte for byte; No keeps the new files, with the originals saved.
    quiet_machine
    play 0 "$complete_script"
    # A later file of the package made newer than its member, so that the question comes late.
    touch -d '2030-01-01' "$drives/C/ORV/whatsnew.txt"
    printf 'changed by the user\r\n' >>"$drives/C/ORV/whatsnew.txt"
    touch -d '2030-01-01' "$drives/C/ORV/whatsnew.txt"
    snapshot before
    answer=Yes
    [ "$case_name" = reinstall_abort_no ] && answer=No
    play 6 "$express_script
wait 269
click 267
wait msgbox
answer OK
wait msgbox
expect msgbox \"Do you wish to delete the files that were already copied?\"
answer $answer
wait 341
expect checked 368
click 371"
    if [ "$answer" = Yes ]; then
        same_as before "after the undo"
        # The aborted run's backup folder went once its originals were back; the first run's
        # (its CONFIG.SYS of before) stays.
        [ "$(ls "$work/before/C/OS2/INSTALL/KVBACKUP")" = "$(ls "$drives/C/OS2/INSTALL/KVBACKUP")" ] ||
            fail "the aborted run left a backup folder: $(find "$drives/C/OS2/INSTALL/KVBACKUP")"
    else
        saved=$(log_of | grep -c '^<FileSaved>,' || true)
        [ "$saved" -gt 50 ] || fail "only $saved originals were saved"
        log_of | grep '^<FileSaved>,' | while IFS= read -r line; do
            copy=${line##*,}
            host="$drives/C/$(printf '%s' "${copy#C:\\}" | tr '\\' /)"
            [ -f "$host" ] || fail "the saved original $copy is missing"
        done
        [ "$(tail -c 21 "$drives/C/ORV/whatsnew.txt" | tr -d '\r')" = "changed by the user" ] ||
            fail "the file the user kept was replaced"
    fi ;;
truncated_installer | flipped_header_bit)
    # A damaged installer: the package ends before its marker's member count. The run fails,
    # nothing of it stays, and the exit code says so.
    quiet_machine
    snapshot before
    cp "$installer" "$work/installer"
    at=$("$bin/kvpack" show "$installer" | sed -n 's/^Package 1 .* archive at \([0-9]*\),.*/\1/p')
    [ -n "$at" ] || fail "no package 1 in kvpack show"
    if [ "$case_name" = truncated_installer ]; then
        truncate -s $((at + 30000)) "$work/installer"
    else
        # One bit of the seventh member's name: that header's check fails, the package ends.
        offset=$(/usr/bin/python3 - "$work/installer" "$at" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
p, members = int(sys.argv[2]), 0
while True:
    size, kind, flags = struct.unpack_from("<HBH", data, p + 2)
    area = struct.unpack_from("<I", data, p + 7)[0] if flags & 1 else 0
    if kind == 1:
        members += 1
        if members == 7:
            print(p + 40)
            break
    p += 4 + size + area
PY
)
        byte=$(od -An -tu1 -j "$offset" -N1 "$work/installer" | tr -d ' ')
        printf "$(printf '\\%03o' $((byte ^ 1)))" |
            dd of="$work/installer" bs=1 seek="$offset" count=1 conv=notrunc 2>/dev/null
    fi
    play 7 "$express_script
wait msgbox
answer OK
wait msgbox
expect msgbox \"Error unpacking files, Installer may be corrupt!\"
answer OK
wait msgbox
answer Yes
wait 341
expect checked 368
click 371" "" "$work/installer"
    same_as before "after the failed run"
    log_of | grep -q '^<CFAddLine>' && fail "a CONFIG.SYS record after a failure"
    true ;;
config_sys_read_only)
    # CONFIG.SYS cannot be rewritten: the old file stays whole, the user is told which line to
    # add, and the installation counts as complete with a warning.
    quiet_machine
    cp "$drives/C/CONFIG.SYS" "$work/config.before"
    chattr +i "$drives/C/CONFIG.SYS" 2>/dev/null || chmod a-w "$drives/C/CONFIG.SYS"
    play 0 "$express_script
wait msgbox
expect msgbox \"CONFIG.SYS could not be changed.  Please add this line to it yourself:  DEVICE=C:\\OS2\\VODEZIV.IVA\"
answer OK
wait 341
expect checked 368
click 371"
    chattr -i "$drives/C/CONFIG.SYS" 2>/dev/null || true
    cmp -s "$work/config.before" "$drives/C/CONFIG.SYS" || fail "CONFIG.SYS changed"
    log_of | grep -q '^<CFAddLine>' && fail "<CFAddLine> for a line not in the file"
    [ -f "$drives/C/ORV/qzoption.exe" ] || fail "nothing installed" ;;
log_open_failure_repeated)
    # The log cannot be opened: the error box, then exit 1, every time (the installation thread
    # ends the process while the wizard's thread is busy drawing).
    quiet_machine
    mkdir -p "$drives/C/OS2/INSTALL/KVINST.LOG"
    for i in $(seq 200); do
        play 1 "$express_script
wait msgbox
expect msgbox \"Log file \"\"C:\\OS2\\INSTALL\\KVINST.LOG\"\" open failed! Installation aborted!\"
answer OK" || fail "run $i"
    done ;;
*)
    fail "unknown case" ;;
esac

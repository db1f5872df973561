#!/bin/bash
# The removal of the product (the installer started with /UNINSTALL) after an installation,
# headless with input scripts: the machine must be as it was before the product came.
#   uninstall_e2e.sh BINARY_DIR CASE
set -eu

bin=$1
case_name=$2
suite=uninstall
. "$(dirname "$0")/machine_runs.sh"

install_script="$complete_script
exit"
remove_script='wait msgbox
expect msgbox "Do you want to remove Kelvane Oravel 7.1 from C:\ORV and put back the files and settings it replaced?"
answer Yes
wait 342
expect text 349 "Kelvane Oravel Removed"
expect text 357 "Kelvane Oravel has been removed from your computer.  You must reboot for the changes to take effect."
click 371
exit'

# The drives (the log and CONFIG.ORV aside) and the desktop equal a snapshot.
same_as() { # same_as NAME WHAT
    matches "$1" "$machine" CONFIG.ORV || fail "$2: the drives or the desktop differ"
}

case "$case_name" in
fresh_machine)
    quiet_machine
    snapshot before
    play 0 "$install_script"
    [ -f "$drives/C/ORV/UNINSTAL.EXE" ] || fail "no copy of the installer kept for the removal"
    desktop | grep -q 'Uninstall Kelvane Oravel.*<ORV_UNINSTALL>' || fail "no Uninstall object"
    play 0 "$remove_script" /UNINSTALL
    same_as before "after the removal"
    [ "$(log_of | tail -1)" = "<End>" ] || fail "the removal's section has no end" ;;
previous_version)
    # Older files of the product and its CONFIG.SYS line in the middle of the file: both back.
    quiet_machine
    for f in OS2/DLL/ORVDISP.DLL OS2/VODEZIV.IVA ORV/qzoption.exe; do
        mkdir -p "$drives/C/$(dirname "$f")"
        printf 'previous version of %s\r\n' "$f" >"$drives/C/$f"
        touch -d '1990-01-01' "$drives/C/$f"
    done
    sed -i '3a DEVICE=C:\\OS2\\VODEZIV.IVA\r' "$drives/C/CONFIG.SYS"
    snapshot before
    play 0 "$install_script"
    tr -d '\r' <"$drives/C/CONFIG.SYS" | tail -1 | grep -qx 'DEVICE=C:\\OS2\\VODEZIV.IVA' ||
        fail "the installation did not move the line to the end"
    play 0 "$remove_script" --uninstall
    same_as before "after the removal" ;;
user_additions)
    # A file of the user's in the product's directory, a line the user added to CONFIG.SYS and
    # an object the user made in the product's folder: all stay.
    quiet_machine
    play 0 "$install_script"
    printf 'mine\r\n' >"$drives/C/ORV/mine.txt"
    printf 'SET MYSETTING=1\r\n' >>"$drives/C/CONFIG.SYS"
    play 0 "$(printf '%s\n' "$remove_script" | sed 's/^exit$//')
exit" /uninstall
    [ "$(cat "$drives/C/ORV/mine.txt")" = "$(printf 'mine\r')" ] || fail "the user's file went"
    [ -z "$(find "$drives/C/ORV" -mindepth 1 ! -name mine.txt)" ] ||
        fail "more than the user's file stayed: $(find "$drives/C/ORV")"
    tr -d '\r' <"$drives/C/CONFIG.SYS" | grep -qx 'SET MYSETTING=1' || fail "the user's line went"
    tr -d '\r' <"$drives/C/CONFIG.SYS" | grep -q VODEZIV && fail "the driver line stayed"
    log_of | grep -qx '<DirKept>,C:\\ORV' || fail "the kept directory is not in the log"
    true ;;
changed_file_kept | changed_file_deleted)
    # A file the user changed after the installation: the removal asks before it deletes it.
    quiet_machine
    play 0 "$install_script"
    printf 'my notes\r\n' >>"$drives/C/ORV/readme.txt"
    answer=No
    [ "$case_name" = changed_file_deleted ] && answer=Yes
    play 0 'wait msgbox
answer Yes
wait msgbox
expect msgbox "The file ""C:\ORV\readme.txt"" was changed after Kelvane Oravel installed it.  Delete it anyway?"
answer '"$answer"'
wait 342
click 371
exit' /UNINSTALL
    if [ "$answer" = No ]; then
        [ -f "$drives/C/ORV/readme.txt" ] || fail "the changed file went"
        log_of | grep -qx '<FileKept>,C:\\ORV\\readme.txt' || fail "no <FileKept> record"
    else
        [ ! -e "$drives/C/ORV" ] || fail "C:\\ORV stayed: $(find "$drives/C/ORV")"
    fi ;;
twice)
    # A second removal finds nothing to remove and changes nothing; the destination page no
    # longer proposes the removed directory.
    quiet_machine
    play 0 "$install_script"
    play 0 "$remove_script" /UNINSTALL
    snapshot after
    play 9 'wait msgbox
expect msgbox "Kelvane Oravel is not installed on this computer.  Nothing was changed."
answer OK
exit' /UNINSTALL
    same_as after "after the second removal"
    play 5 'wait 330
click 371
wait 331
click 361
click 371
wait 336
click 363
click 371
wait 337
expect text 367 "C:\ORV"
click 258
exit' ;;
no_log)
    quiet_machine
    snapshot before
    play 9 'wait msgbox
expect msgbox "Kelvane Oravel is not installed on this computer.  Nothing was changed."
answer OK
exit' /UNINSTALL
    same_as before "after a removal without a log"
    # A log that cannot be read: said as such, nothing removed.
    mkdir -p "$drives/C/OS2/INSTALL/KVINST.LOG"
    play 9 'wait msgbox
expect msgbox "The install log ""C:\OS2\INSTALL\KVINST.LOG"" cannot be read, so Kelvane Oravel cannot be removed.  Nothing was changed."
answer OK
exit' /UNINSTALL ;;
killed)
    # The removal killed at points spread over it, then the next start finishes it: the end is
    # that of a removal that ran through.
    quiet_machine
    snapshot before
    play 0 "$install_script"
    cp -a "$machine" "$work/installed"
    start=$(date +%s%N)
    play 0 "$remove_script" /UNINSTALL
    duration=$(($(date +%s%N) - start))
    for k in $(seq 1 12); do
        rm -rf "$machine"
        cp -a "$work/installed" "$machine"
        printf '%s\n' "$remove_script" >"$work/killed.txt"
        OS2_MACHINE=$machine OS2_DISPLAY=headless OS2_INPUT=$work/killed.txt \
            "$installer" /UNINSTALL >/dev/null 2>&1 &
        pid=$!
        delay=$((duration * k / 13))
        sleep "$(printf '%d.%09d' $((delay / 1000000000)) $((delay % 1000000000)))"
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        last=$(log_of | awk '/^\[Kelvane Oravel\]$/{s=""} {s = s $0 "\n"} END{printf "%s", s}')
        if printf '%s' "$last" | grep -q '^<Uninstall>' && ! printf '%s' "$last" | grep -qx '<End>'; then
            play 9 'wait msgbox
answer Yes
wait msgbox
expect msgbox "Kelvane Oravel is not installed on this computer.  Nothing was changed."
answer OK
exit' /UNINSTALL
        elif printf '%s' "$last" | grep -q '^<Uninstall>'; then
            : # it ran to its end before the kill
        else
            play 0 "$remove_script" /UNINSTALL # killed before it began
        fi
        same_as before "kill point $k (after $((delay / 1000000)) ms)"
    done ;;
*)
    fail "unknown case" ;;
esac
echo "ok ($case_name)"

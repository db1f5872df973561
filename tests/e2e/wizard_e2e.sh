#!/bin/bash
# The wizard of the built installer from its first page to its last, on fresh machines, headless
# with input scripts: one case per run, named by $2.
#   wizard_e2e.sh BINARY_DIR CASE
# Each case makes a machine with os2machine, plays a script and checks the exit code, the files,
# the install log, CONFIG.SYS, the desktop objects and the machine's events.
set -eu

bin=$1
case_name=$2
suite=wizard
. "$(dirname "$0")/machine_runs.sh"

make_machine() {
    "$bin/os2machine" create "$@" "$machine" >/dev/null
}

free_mb() { # free_mb DRIVE N
    sed -i "/^\[drive\.$1\]/,/^root/ s|^root = .*|&\nfree_mb = $2|" "$machine/machine.toml"
}

set_toml() { # set_toml KEY VALUE: replaces the line "KEY = ..."
    sed -i "s|^$1 = .*|$1 = $2|" "$machine/machine.toml"
}


no_ftp_library() { set_toml installed '[]'; }

# say LINE...: adds script lines; run EXPECTED_CODE [LINE...] plays them against the installer.
: >"$work/input.txt"
say() { printf '%s\n' "$@" >>"$work/input.txt"; }
run() {
    expected=$1
    shift
    [ $# -eq 0 ] || say "$@"
    set +e
    OS2_MACHINE=$machine OS2_DISPLAY=headless OS2_INPUT=${script_file:-$work/input.txt} \
        timeout 120 "${program_under_test:-$installer}" >"$work/stdout.txt" 2>"$work/stderr.txt"
    code=$?
    set -e
    [ "$code" -eq "$expected" ] ||
        fail "exit code $code, expected $expected: $(cat "$work/stderr.txt")"
}

# Script pieces.
welcome_next() { say "wait 330" "click 371"; }
accept_licence() { say "wait 331" "click 361" "click 371"; }
skip_update_check() { say "wait 332" "click 363" "click 371"; }
express() { say "wait 336" "click 362" "click 371" "wait 339" "click 371"; }
finish() { # finish 362 (reboot now) | 368 (reboot later): the last page ends the program
    say "wait 341" "expect checked 362" "click $1" "click 371" "exit"
}
# After an abort or an error the last page says so and does not recommend a restart.
finish_not_completed() { # finish_not_completed REMOVED|KEPT
    say "wait 341" "expect checked 368" \
        "expect text 349 \"Kelvane Oravel Installation Not Completed\""
    if [ "$1" = REMOVED ]; then
        say "expect text 356 \"Installation of Kelvane Oravel was not completed.  The files that were already copied have been removed and the files they replaced have been put back.  Nothing on your computer has changed.\""
    else
        say "expect text 356 \"Installation of Kelvane Oravel was not completed.  The files that were already copied have been kept; the files they replaced are saved in the folder KVBACKUP beside the install log.\""
    fi
    say "click 371" "exit"
}
# A copy of the drives, to compare with after a run that must leave them as they were.
snapshot_drives() { rm -rf "$work/before"; cp -a "$drives" "$work/before"; }
same_as_snapshot() { # the drives as before, the install log and the saved originals aside
    diff -r -x KVINST.LOG -x KVBACKUP "$work/before" "$drives" >&2 ||
        fail "the drives differ from before the run"
}

# Lines as the install log holds them, without CR.
log_of() { tr -d '\r' <"$drives/$1/OS2/INSTALL/KVINST.LOG"; }

# The file members of package 1, in archive order, as "<FileInst>" would name them under the
# base directory C:\ (or the boot drive's root) and the destination directory.
expected_file_records() { # expected_file_records BOOT DESTINATION
    "$bin/kvpack" show "$installer" | awk -v boot="$1" -v dest="$2" '
        /^Package 1 /{ on = 1; next }
        /^Package /{ on = 0 }
        on && /^  / && $1 != "solid" && $1 != "non-solid" && !/<dir>/ {
            name = $1
            if (name ~ /^USERDIR\\/) name = dest substr(name, 8)
            else name = boot ":\\" name
            print "<FileInst>," name
        }'
}

check_file_records() { # check_file_records BOOT DESTINATION
    expected_file_records "$1" "$2" >"$work/expected_files.txt"
    [ -s "$work/expected_files.txt" ] || fail "no members listed by kvpack show"
    # The package's files; the files the setup script made follow its "<ScriptRun>" record.
    # The copy of the installer kept for the removal is checked on its own.
    log_of "$1" | sed '/^<ScriptRun>/,$d' | grep '^<FileInst>,' | grep -v '\\UNINSTAL.EXE$' \
        >"$work/logged_files.txt" || true
    diff -u "$work/expected_files.txt" "$work/logged_files.txt" >&2 ||
        fail "the log's file records differ from the package's members"
    # Each recorded file is on its drive.
    while IFS= read -r line; do
        path=${line#<FileInst>,}
        found=$(find "$drives/${path%%:*}" -ipath "$drives/${path%%:*}/$(printf '%s' "${path#?:\\}" | tr '\\' /)" -type f | head -1)
        [ -n "$found" ] || fail "the recorded file $path is not on its drive"
    done <"$work/logged_files.txt"
}

# The whole section of the last run: header, directory and file records, desktop objects,
# CONFIG.SYS, end.
check_completed_section() { # check_completed_section BOOT DESTINATION
    boot=$1
    dest=$2
    log_of "$boot" >"$work/log.txt"
    [ "$(sed -n 1,3p "$work/log.txt")" = "$(printf '[Kelvane Oravel]\n<Version>,7.1\n<Start>')" ] ||
        fail "the section does not start with its header: $(head -3 "$work/log.txt")"
    [ "$(tail -1 "$work/log.txt")" = "<End>" ] || fail "the section does not end with <End>"
    grep -q '^<Removed>' "$work/log.txt" && fail "a completed section holds <Removed>"
    check_file_records "$boot" "$dest"
    grep '^<NewDir>,' "$work/log.txt" | while IFS= read -r line; do
        path=${line#<NewDir>,}
        [ -d "$drives/${path%%:*}/$(printf '%s' "${path#?:\\}" | tr '\\' /)" ] ||
            find "$drives/${path%%:*}" -ipath "$drives/${path%%:*}/$(printf '%s' "${path#?:\\}" | tr '\\' /)" -type d | grep -q . ||
            fail "the recorded directory $path does not exist"
    done
    cat >"$work/expected_tail.txt" <<EOF
<WPSFolderAdd>,Kelvane Oravel,$dest\\icons\\orv.ico,<WP_DESKTOP>,<ORV_FOLDER>,ALWAYSSORT=YES
<WPSProgramAdd>,Oravel^Options,$dest\\qzoption.exe,$dest\\icons\\options.ico,<ORV_FOLDER>,<ORV_OPTIONS>,STARTUPDIR=$dest
<WPSProgramAdd>,Oravel^Information,$dest\\orvinfo.exe,$dest\\icons\\info.ico,<ORV_FOLDER>,<ORV_INFO>,STARTUPDIR=$dest;PARAMETERS=/all
<WPSProgramAdd>,Oravel^Tune,$dest\\orvtune.exe,$dest\\icons\\tune.ico,<ORV_FOLDER>,<ORV_TUNE>,
<WPSShadowAdd>,Read Me,$dest\\readme.txt,<ORV_FOLDER>,<ORV_README>
<WPSShadowAdd>,Licence,$dest\\license.txt,<ORV_FOLDER>,<ORV_LICENSE>
<WPSShadowAdd>,System Setup,<WP_CONFIG>,<ORV_FOLDER>,<ORV_SYSSETUP>
<WPSObjectAdd>,Kelvane^Home Page,WPUrl,<ORV_FOLDER>,<ORV_URL_HOME>,URL=http://www.kelvane.example/
<WPSObjectAdd>,Oravel^Support,WPUrl,<ORV_FOLDER>,<ORV_URL_SUPPORT>,URL=http://www.kelvane.example/support/oravel/
<WPSObjectAdd>,Oravel^Updates,WPUrl,<ORV_FOLDER>,<ORV_URL_UPDATES>,URL=ftp://ftp.kelvane.example/update/
<WPSProgramAdd>,Uninstall Kelvane Oravel,$dest\\UNINSTAL.EXE,,<ORV_FOLDER>,<ORV_UNINSTALL>,PARAMETERS=/UNINSTALL;STARTUPDIR=$dest
<CFAddLine>,$boot:\\CONFIG.SYS,DEVICE=$boot:\\OS2\\VODEZIV.IVA
<End>
EOF
    # The records that keep the run undoable (temporaries, saved originals, the backup folder, the
    # end of the extraction, the setup script) are checked by the installation tests.
    grep -v -e '^<NewDir>,' -e '^<FileInst>,' -e '^<FileTemp>,' -e '^<FileSaved>,' -e '^<FileStamp>,' \
        -e '^<Destination>,' -e '^<BackupDir>,' -e '^<ConfigSaved>,' -e '^<Extracted>' \
        -e '^<ScriptRun>' -e '^<ScriptDone>' "$work/log.txt" | tail -n +4 >"$work/logged_tail.txt"
    diff -u "$work/expected_tail.txt" "$work/logged_tail.txt" >&2 ||
        fail "the section's objects, CONFIG.SYS records or end differ"
}

check_config_sys() { # check_config_sys BOOT
    tr -d '\r' <"$drives/$1/CONFIG.SYS" | grep -qx "DEVICE=$1:\\\\OS2\\\\VODEZIV.IVA" ||
        fail "CONFIG.SYS has no DEVICE line"
    [ -f "$drives/$1/CONFIG.ORV" ] || fail "no backup $1:\\CONFIG.ORV"
    cmp -s "$drives/$1/CONFIG.ORV" "$work/config.sys.before" ||
        fail "the backup is not the CONFIG.SYS of before"
    # Every line of before is still there, and the DEVICE line was added once.
    [ "$(tr -d '\r' <"$drives/$1/CONFIG.SYS" | grep -c VODEZIV)" -eq 1 ] ||
        fail "the DEVICE line is not there exactly once"
}

check_desktop() {
    "$bin/os2machine" desktop "$machine" >"$work/desktop.txt"
    for id in ORV_FOLDER ORV_OPTIONS ORV_INFO ORV_TUNE ORV_README ORV_LICENSE ORV_SYSSETUP \
        ORV_URL_HOME ORV_URL_SUPPORT ORV_URL_UPDATES ORV_UNINSTALL; do
        grep -qF "<$id>" "$work/desktop.txt" || fail "no desktop object <$id>: $(cat "$work/desktop.txt")"
    done
}

events() { "$bin/os2machine" events "$machine" 2>/dev/null || true; }

keep_config() { # keep_config BOOT: remembers CONFIG.SYS as it was before the run
    cp "$drives/$1/CONFIG.SYS" "$work/config.sys.before"
}

no_pci_text="No PCI display device has been detected in your system. Non-PCI display devices cannot be automatically detected during the installation process.  Kelvane Oravel supports most non-PCI devices, but you will need to complete the Kelvane Oravel installation to determine if your graphics chip is fully supported. If your chip is not supported directly, Kelvane Oravel will not be hardware accelerated, but it should still be able to display high resolution modes using your graphics chip's built-in VESA BIOS."

case "$case_name" in
express_reboot_now)
    make_machine
    keep_config C
    say "wait msgbox" "expect msgbox \"$no_pci_text\"" "answer OK"
    welcome_next; accept_licence; skip_update_check; express; finish 362
    run 0
    check_completed_section C 'C:\ORV'
    check_config_sys C
    check_desktop
    [ -f "$drives/C/ORV/dll/ZIZORO.DLL" ] || fail "the setup script did not activate the driver"
    log_of C | sed -n "/^<ScriptRun>/,/^<ScriptDone>/p" | grep -qx "<FileInst>,C:\\\\ORV\\\\dll\\\\ZIZORO.DLL" ||
        fail "the file the setup script made is not in the log"
    events | grep -i 'setup.cmd' | grep -q 'orv' || fail "no setup script session in events.log: $(events)"
    events | grep -q 'restart requested' || fail "Reboot now requested no restart: $(events)"
    for f in license.txt readme.txt driver.tab; do
        [ ! -e "$drives/C/$f" ] || fail "the support file $f was left in C:\\"
    done ;;
express_reboot_later)
    make_machine
    supported_adapter "$machine/machine.toml"
    no_ftp_library
    welcome_next; accept_licence; express; finish 368
    run 0
    [ -f "$drives/C/ORV/qzoption.exe" ] || fail "nothing installed"
    if events | grep -q 'restart requested'; then fail "Reboot later requested a restart"; fi ;;
boot_drive_d)
    make_machine --boot D
    supported_adapter "$machine/machine.toml"
    no_ftp_library
    keep_config D
    welcome_next; accept_licence
    say "wait 336" "click 371" "wait 339" "click 370" "wait 336" "click 371" "wait 339" "click 371"
    finish 368
    run 0
    check_completed_section D 'D:\ORV'
    check_config_sys D
    [ ! -e "$drives/C/ORV" ] || fail "files went to C:"
    [ -f "$drives/D/CONFIG.ORV" ] || fail "no D:\\CONFIG.ORV" ;;
custom_browse)
    make_machine
    supported_adapter "$machine/machine.toml"
    no_ftp_library
    add_drive D 500
    add_drive E 800
    mkdir -p "$drives/D/APPS/TOOLS" "$drives/D/DATA"
    welcome_next; accept_licence
    say "wait 336" "click 363" "click 371" \
        "wait 337" "expect text 367 \"C:\\ORV\"" \
        "select 368 \"Drive D: 500 megabytes free.\"" "expect text 367 \"D:\\\"" \
        "enter 366 \"APPS\"" "expect text 367 \"D:\\APPS\"" \
        "enter 366 \"TOOLS\"" "expect text 367 \"D:\\APPS\\TOOLS\"" \
        "enter 366 \"..\"" "expect text 367 \"D:\\APPS\"" \
        "enter 366 \"..\"" "expect text 367 \"D:\\\"" \
        "type 367 \"E:\\APPS\\\"" "click 371" \
        "wait 338" "click 370" \
        "wait 337" "expect text 367 \"C:\\ORV\"" "type 367 \"E:\\APPS\\\"" "click 371" \
        "wait 338" "click 363" "click 371" \
        "wait 339" "click 370" "wait 338" "expect checked 363" "click 371" \
        "wait 339" "click 371"
    finish 368
    run 0
    [ -f "$drives/E/APPS/qzoption.exe" ] || fail "nothing in E:\\APPS"
    log_of C | grep -qF '<FileInst>,E:\APPS\qzoption.exe' || fail "the log does not name E:\\APPS"
    log_of C | grep -qF 'E:\APPS\' && ! log_of C | grep -qF 'E:\APPS\\' ||
        fail "the destination was stored with its trailing backslash"
    [ ! -e "$drives/E/APPS/dll/ZIZORO.DLL" ] || fail "the driver was activated though declined"
    if events | grep -qi 'setup.cmd'; then fail "the setup script ran though declined"; fi ;;
driver_loaded)
    make_machine
    supported_adapter "$machine/machine.toml"
    no_ftp_library
    set_toml loaded '["ZIZORO.DLL"]'
    welcome_next; accept_licence
    say "wait 336" "click 363" "click 371" "wait 337" "click 371" \
        "wait 339" "click 370" "wait 337" "click 371" "wait 339" "click 371"
    finish 368
    run 0
    # No DriverOptions page, and the driver is activated.
    [ -f "$drives/C/ORV/dll/ZIZORO.DLL" ] || fail "the driver was not activated"
    events | grep -i 'setup.cmd' | grep -q 'orv' || fail "no setup script session" ;;
licence_not_ticked)
    make_machine
    supported_adapter "$machine/machine.toml"
    welcome_next
    run 5 "wait 331" "click 371" "wait msgbox" \
        "expect msgbox \"Please click the I agree checkmark when you have read the license and agree.\"" \
        "answer OK" "wait 331" "expect unchecked 361" "click 370" "wait 330" "click 371" \
        "wait 331" "click 258" "exit"
    [ ! -e "$drives/C/OS2/INSTALL/KVINST.LOG" ] || fail "a log was written" ;;
update_newer)
    make_machine
    supported_adapter "$machine/machine.toml"
    ftp_server "[update]" "version=7.2.0" "date=30.11.2026" "location1=Kelvane Europe" \
        "location2=Kelvane America" "location3=Mirror Three" "location4=Mirror Four"
    welcome_next; accept_licence
    run 5 "wait 332" "expect checked 362" "click 371" \
        "wait 334" \
        "expect text 356 \"The version of Kelvane Oravel that you have is not the most recent version.  Kelvane Oravel 7.2.0 was released on 30.11.2026. Kelvane Software recommends you use this new version as it includes numerous new features and enhancements.\"" \
        "expect text 357 \"If you would like to get version 7.2.0, click \"\"Select download site and install new version\"\" then \"\"Next >>\"\"\"" \
        "expect checked 362" "click 371" \
        "wait 335" "expect text 362 \"Kelvane Europe\"" "expect text 363 \"Kelvane America\"" \
        "expect text 365 \"Mirror Three\"" "expect text 364 \"Mirror Four\"" \
        "expect text 357 \"Once the download of Kelvane Oravel 7.2.0 is complete, the installation process for the new version will begin.\"" \
        "click 365" "click 371" \
        "wait 336" "click 370" "wait 335" "expect checked 365" "click 370" \
        "wait 334" "click 363" "click 371" "wait 336" "click 370" "wait 335" "click 370" \
        "wait 334" "click 370" "wait 332" "click 370" "wait 331" "click 371" \
        "wait 332" "click 258" "exit"
    [ -f "$drives/C/zader2.ini" ] || fail "the description was not fetched into C:\\" ;;
update_same_version)
    make_machine
    supported_adapter "$machine/machine.toml"
    ftp_server "version=7.1.0" "date=01.01.2026"
    welcome_next; accept_licence
    run 5 "wait 332" "click 371" "wait 336" "click 370" \
        "wait 332" "expect checked 362" "click 258" "exit" ;;
update_no_server)
    make_machine
    supported_adapter "$machine/machine.toml"
    ftp_host "127.0.0.1:9" # nothing listens on the discard port
    welcome_next; accept_licence
    say "wait 332" "click 371" "wait msgbox" \
        "expect msgbox \"Unable to connect to Kelvane.  We cannot tell if you have the current version.\"" \
        "answer OK" "wait 336" "click 370" "wait 332" "click 363" "click 371"
    express; finish 368
    run 0
    [ -f "$drives/C/ORV/qzoption.exe" ] || fail "the failed check stopped the installation" ;;
exit_on_a_page)
    make_machine
    supported_adapter "$machine/machine.toml"
    no_ftp_library
    keep_config C
    welcome_next; accept_licence
    run 5 "wait 336" "click 258" "exit"
    [ ! -e "$drives/C/ORV" ] || fail "something was installed"
    [ ! -e "$drives/C/OS2/INSTALL/KVINST.LOG" ] || fail "a log was written"
    cmp -s "$drives/C/CONFIG.SYS" "$work/config.sys.before" || fail "CONFIG.SYS changed" ;;
abort_undo_yes | abort_undo_no)
    # A copy of a member newer than the package's makes the extraction ask; Cancel aborts the
    # running installation, exactly as "Exit Installation" during it does.
    make_machine
    supported_adapter "$machine/machine.toml"
    no_ftp_library
    keep_config C
    mkdir -p "$drives/C/ORV"
    printf 'newer' >"$drives/C/ORV/qzoption.exe"
    touch -d '2030-01-01' "$drives/C/ORV/qzoption.exe"
    answer=Yes
    [ "$case_name" = abort_undo_no ] && answer=No
    snapshot_drives
    welcome_next; accept_licence; express
    say "wait 269" "click 267" \
        "wait msgbox" "expect msgbox \"User aborted installation!\"" "answer OK" \
        "wait msgbox" "expect msgbox \"Do you wish to delete the files that were already copied?\"" \
        "answer $answer"
    if [ "$answer" = Yes ]; then finish_not_completed REMOVED; else finish_not_completed KEPT; fi
    run 6
    log_of C >"$work/log.txt"
    copied=$(grep -c '^<FileInst>,' "$work/log.txt" || true)
    [ "$copied" -gt 0 ] || fail "nothing was copied before the question"
    if [ "$answer" = Yes ]; then
        [ "$(tail -2 "$work/log.txt")" = "$(printf '<Removed>\n<End>')" ] ||
            fail "the section does not end with <Removed> and <End>: $(tail -3 "$work/log.txt")"
        [ "$(grep -c '^<End>' "$work/log.txt")" -eq 1 ] || fail "more than one <End>"
        grep '^<FileInst>,' "$work/log.txt" | while IFS= read -r line; do
            path=${line#<FileInst>,}
            rel=$(printf '%s' "${path#?:\\}" | tr '\\' /)
            [ -z "$(find "$drives/${path%%:*}" -ipath "$drives/${path%%:*}/$rel" -type f)" ] ||
                fail "the copied file $path was not deleted"
        done
        [ "$(cat "$drives/C/ORV/qzoption.exe")" = newer ] || fail "the file that was kept went"
        same_as_snapshot
    else
        [ "$(tail -1 "$work/log.txt")" = "<End>" ] || fail "the section does not end with <End>"
        grep -q '^<Removed>' "$work/log.txt" && fail "<Removed> although No was answered"
        grep '^<FileInst>,' "$work/log.txt" | head -3 | while IFS= read -r line; do
            path=${line#<FileInst>,}
            rel=$(printf '%s' "${path#?:\\}" | tr '\\' /)
            [ -n "$(find "$drives/${path%%:*}" -ipath "$drives/${path%%:*}/$rel" -type f)" ] ||
                fail "the copied file $path was deleted"
        done
    fi
    tr -d '\r' <"$drives/C/CONFIG.SYS" | grep -q VODEZIV && fail "CONFIG.SYS edited after an abort"
    [ ! -e "$drives/C/CONFIG.ORV" ] || fail "an aborted run wrote CONFIG.ORV" ;;
display_warnings)
    # An adapter the driver table does not list; Back from the licence checks again.
    make_machine
    cat >>"$machine/machine.toml" <<'EOF'
[[pci.function]]
bus = 0
slot = 3
function = 0
vendor = 0x1234
device = 0x1111
class = 0x03
subclass = 0x00
command = 0x0007
EOF
    unsupported="Unsupported PCI display device detected. Kelvane Oravel does not currently support your graphics chip in hardware accelerated mode. If you choose to continue installation, Kelvane Oravel will not be hardware accelerated, but it should still be able to display high resolution modes using your graphics chip's built-in VESA BIOS."
    run 5 "wait msgbox" "expect msgbox \"$unsupported\"" "answer OK" "wait 330" \
        "expect disabled 370" "click 371" "wait 331" "click 370" \
        "wait msgbox" "expect msgbox \"$unsupported\"" "answer OK" "wait 330" "click 258" "exit"
    [ ! -e "$drives/C/driver.tab" ] || fail "driver.tab was left in C:\\" ;;
keyboard_only)
    # Every page driven by keys alone: the focus each page opens with, Tab, the arrows, Space
    # and Enter; Escape changes nothing.
    make_machine
    supported_adapter "$machine/machine.toml"
    no_ftp_library
    add_drive D 500
    mkdir -p "$drives/D/APPS"
    run 0 "wait 330" "key Escape" "key Enter" \
        "wait 331" "key Space" "key Enter" \
        "wait 336" "key Tab" "key Tab" "expect checked 362" "key Down" "expect checked 363" \
        "key Enter" \
        "wait 337" "key Tab" "key Down" "expect text 367 \"D:\\\"" "key Tab" "key Down" \
        "key Enter" "expect text 367 \"D:\\APPS\"" "key Backtab" "key Backtab" "key Enter" \
        "wait 338" "key Tab" "key Tab" "key Down" "expect checked 363" "key Enter" \
        "wait 339" "key Enter" \
        "wait 341" "key Tab" "key Down" "expect checked 368" "key Enter" "exit"
    [ -f "$drives/D/APPS/qzoption.exe" ] || fail "nothing installed in D:\\APPS"
    if events | grep -q 'restart requested'; then fail "Reboot later requested a restart"; fi ;;
readme_viewer)
    make_machine
    supported_adapter "$machine/machine.toml"
    run 5 "wait 330" "click 359" "close" "wait 330" "expect enabled 359" "expect enabled 371" \
        "click 359" "close" "wait 330" "click 371" "wait 331" "click 258" "exit"
    [ ! -e "$drives/C/readme.txt" ] || fail "readme.txt was left in C:\\" ;;
corrupt_package)
    make_machine
    supported_adapter "$machine/machine.toml"
    no_ftp_library
    # Flip one byte inside the data of package 1's first member.
    cp "$installer" "$work/installer"
    at=$("$bin/kvpack" show "$installer" | sed -n 's/^Package 1 .* archive at \([0-9]*\),.*/\1/p')
    [ -n "$at" ] || fail "no package 1 in kvpack show"
    offset=$((at + 4096))
    byte=$(od -An -tu1 -j "$offset" -N1 "$work/installer" | tr -d ' ')
    printf "$(printf '\\%03o' $((byte ^ 0x55)))" |
        dd of="$work/installer" bs=1 seek="$offset" count=1 conv=notrunc 2>/dev/null
    program_under_test=$work/installer
    welcome_next; accept_licence; express
    say "wait msgbox" "expect msgbox \"CRC check error!\"" "answer OK" \
        "wait msgbox" "expect msgbox \"Error unpacking files, Installer may be corrupt!\"" "answer OK" \
        "wait msgbox" "answer No"
    finish_not_completed KEPT
    run 7
    tr -d '\r' <"$drives/C/CONFIG.SYS" | grep -q VODEZIV && fail "CONFIG.SYS edited after an error"
    true ;;
docs_script_example)
    # The example at the top of docs/scripts.md, as printed there, on a fresh machine.
    make_machine
    awk '/^```/ { if (on) exit; on = 1; next } on' "$(dirname "$0")/../../docs/scripts.md" >"$work/input.txt"
    grep -q '^wait 330' "$work/input.txt" || fail "no example script in docs/scripts.md"
    (cd "$work" && run 5)
    [ -s "$work/licence.png" ] || fail "the example's screenshot was not written" ;;
script_ends_after_start)
    # The script stops right after "Start Install": the player waits for the installation
    # thread (busy, not idle) and only then finds the last page waiting for input.
    make_machine
    supported_adapter "$machine/machine.toml"
    no_ftp_library
    keep_config C
    welcome_next; accept_licence; express
    run 71
    grep -qx 'OS2_INPUT: the script ended while the program waits for input (dialog 341 is active)' \
        "$work/stderr.txt" || fail "not the end of the script on the last page: $(cat "$work/stderr.txt")"
    check_completed_section C 'C:\ORV' ;;
script_line_unplayed)
    # The program ends (Exit Installation) with a line of its script left: that is a failure.
    make_machine
    supported_adapter "$machine/machine.toml"
    run 70 "wait 330" "click 258" "wait 331" "click 371"
    [ "$(cat "$work/stderr.txt")" = 'OS2_INPUT line 3: wait 331: the program ended before this line was played' ] ||
        fail "stderr: $(cat "$work/stderr.txt")" ;;
script_exit_not_reached)
    # 'exit' where the program goes on waiting fails once it made no progress for the bound.
    make_machine
    supported_adapter "$machine/machine.toml"
    export OS2_SCRIPT_TIMEOUT=1
    run 70 "wait 330" "exit"
    [ "$(cat "$work/stderr.txt")" = 'OS2_INPUT line 2: exit: the program did not end (dialog 330 is active)' ] ||
        fail "stderr: $(cat "$work/stderr.txt")" ;;
script_endless_line)
    # A script without line ends fails at once at the line cap instead of reading on.
    make_machine
    supported_adapter "$machine/machine.toml"
    script_file=/dev/zero
    SECONDS=0
    run 70
    [ "$SECONDS" -lt 30 ] || fail "took $SECONDS s"
    [ "$(cat "$work/stderr.txt")" = 'OS2_INPUT: line 1: longer than 65536 bytes' ] ||
        fail "stderr: $(cat "$work/stderr.txt")" ;;
script_byte_order_mark)
    # A UTF-8 byte-order mark and CR LF line ends, as some editors write a script.
    make_machine
    supported_adapter "$machine/machine.toml"
    printf '\357\273\277wait 330\r\nclick 258\r\nexit\r\n' >"$work/input.txt"
    run 5 ;;
*)
    fail "unknown case" ;;
esac
echo "ok ($case_name)"

#!/bin/sh
# Start-up of the built installer on fresh machines: one case per run, named by $2.
#   startup_e2e.sh BINARY_DIR CASE
# Each case makes a machine with os2machine, plays an input script headless and checks the
# exit code (and, for refusals, the notice through the script's expect line).
set -eu

bin=$1
case_name=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kv-e2e-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT

installer=$bin/orv71-install
machine=$work/machine

fail() {
    echo "FAIL ($case_name): $*" >&2
    exit 1
}

make_machine() {
    "$bin/os2machine" create "$@" "$machine" >/dev/null
}

# free_mb DRIVE N: the drive reports N megabytes free.
free_mb() {
    sed -i "/^\[drive\.$1\]/,/^root/ s|^root = .*|&\nfree_mb = $2|" "$machine/machine.toml"
}

put() { # put DRIVE RELATIVE_PATH: a small file on a drive
    mkdir -p "$(dirname "$machine/drives/$1/$2")"
    printf 'x' >"$machine/drives/$1/$2"
}

# run PROGRAM EXPECTED_CODE SCRIPT_LINES...
run() {
    program=$1
    expected=$2
    shift 2
    printf '%s\n' "$@" >"$work/input.txt"
    set +e
    OS2_MACHINE=$machine OS2_DISPLAY=headless OS2_INPUT=$work/input.txt \
        timeout 60 "$program" 2>"$work/stderr.txt"
    code=$?
    set -e
    [ "$code" -eq "$expected" ] || fail "exit code $code, expected $expected: $(cat "$work/stderr.txt")"
}

starts() { # the first page appears; leaving it ends the program with 5 (nothing was changed)
    # These machines have no PCI display adapter: the first page warns about that once.
    run "$installer" 5 "wait msgbox" "answer OK" "wait 330" "click 258" "exit"
}

refused() { # refused CODE TEXT: the program ends after the box
    run "${program_under_test:-$installer}" "$1" "wait msgbox" "expect msgbox \"$2\"" "answer OK" "exit"
}

# platform_fails NAMED [ENV=VALUE...]: the platform cannot start; exit 78 with one line on stderr
# that names the file or variable.
platform_fails() {
    named=$1
    shift
    printf 'wait 330\n' >"$work/input.txt"
    set +e
    env OS2_MACHINE="$machine" OS2_DISPLAY=headless OS2_INPUT="$work/input.txt" "$@" \
        timeout 60 "$installer" 2>"$work/stderr.txt"
    code=$?
    set -e
    [ "$code" -eq 78 ] || fail "exit code $code, expected 78: $(cat "$work/stderr.txt")"
    [ "$(wc -l <"$work/stderr.txt")" -eq 1 ] || fail "not one line: $(cat "$work/stderr.txt")"
    grep -q -F "$named" "$work/stderr.txt" || fail "$named not named: $(cat "$work/stderr.txt")"
}

space_text() {
    echo "At least $1 megabytes of free disk space must be available on the boot drive!"
}

# A runtime with a payload of our own behind it.
with_payload() {
    cp "$bin/kvinst" "$work/runtime"
    printf '%s' "$1" >>"$work/runtime"
    program_under_test=$work/runtime
}

case "$case_name" in
warp3_fixpak31)
    make_machine --warp 3 --fixpak 31
    refused 1 "FixPak 32 or later for OS/2 Warp is required!" ;;
warp3_fixpak32)
    make_machine --warp 3 --fixpak 32
    starts ;;
warp4_fixpak3_fpk9)
    make_machine --warp 4 --fixpak 3 --fpk 9
    starts ;;
warp4_fixpak3)
    make_machine --warp 4 --fixpak 3
    refused 1 "FixPak 5 or later for OS/2 Warp 4 is required!" ;;
no_syslevel)
    make_machine --warp 4 --fixpak 3
    rm "$machine/drives/C/OS2/INSTALL/SYSLEVEL.OS2"
    starts ;;
syslevel_is_folder)
    # What cannot be read as a SYSLEVEL file counts as a missing one.
    make_machine --warp 4 --fixpak 3
    rm "$machine/drives/C/OS2/INSTALL/SYSLEVEL.OS2"
    mkdir "$machine/drives/C/OS2/INSTALL/SYSLEVEL.OS2"
    starts ;;
syslevel_is_fifo)
    make_machine --warp 4 --fixpak 3
    rm "$machine/drives/C/OS2/INSTALL/SYSLEVEL.OS2"
    mkfifo "$machine/drives/C/OS2/INSTALL/SYSLEVEL.OS2"
    starts ;;
broken_machine_toml)
    make_machine
    printf 'boot_drive = "C"\n[drive.C]\nroot = \n' >"$machine/machine.toml"
    platform_fails machine.toml ;;
unknown_machine_key)
    make_machine
    printf 'colour = "blue"\n' >>"$machine/machine.toml"
    platform_fails machine.toml ;;
unknown_display)
    make_machine
    platform_fails OS2_DISPLAY OS2_DISPLAY=vga ;;
no_ftp_library)
    make_machine
    sed -i 's/^installed = .*/installed = []/' "$machine/machine.toml"
    starts ;;
free14_no_driver)
    make_machine
    free_mb C 14
    refused 4 "$(space_text 15)" ;;
free15_no_driver)
    make_machine
    free_mb C 15
    starts ;;
free14_driver)
    make_machine
    free_mb C 14
    put C OS2/DRIVERS/TESSARN/GRAPHICS.BPD
    starts ;;
free3_driver)
    make_machine
    free_mb C 3
    put C OS2/DRIVERS/TESSARN/GRAPHICS.BPD
    refused 4 "$(space_text 4)" ;;
free4_driver)
    make_machine
    free_mb C 4
    put C OS2/DRIVERS/TESSARN/GRAPHICS.BPD
    starts ;;
boot_d_driver_on_d)
    # The room and the driver are looked for on the boot drive, not on C.
    make_machine --boot D
    free_mb D 14
    free_mb C 500
    put D OS2/DRIVERS/TESSARN/GRAPHICS.BPD
    starts ;;
boot_d_driver_on_c)
    make_machine --boot D
    free_mb D 14
    free_mb C 500
    put C OS2/DRIVERS/TESSARN/GRAPHICS.BPD
    refused 4 "$(space_text 15)" ;;
boot_d_syslevel_on_d)
    make_machine --boot D --warp 3 --fixpak 31
    refused 1 "FixPak 32 or later for OS/2 Warp is required!" ;;
no_header)
    make_machine
    program_under_test=$bin/kvinst
    refused 2 "Could not find Selfinstaller header in executable." ;;
truncated_header)
    make_machine
    with_payload "KAVRIN-HEADERKelvane Oravel-7.1-Kelvane Oravel 7.1 Installation-C:\\"
    refused 3 "Could not load all required variables!" ;;
too_many_packages)
    make_machine
    names=$(seq -s - 0 20 | sed 's/[0-9][0-9]*/pkg&/g')
    with_payload "KAVRIN-HEADERP-1-T-C:\\--------100-275-21-$names~"
    refused 3 "The installer header lists more than 20 packages!" ;;
no_plain_markers)
    for marker in KAVRIN-HEADER KAVRIN-ACE; do
        if grep -q -a -F "$marker" "$bin/kvinst"; then fail "kvinst holds $marker in plain form"; fi
    done
    # ...while the built installer does carry them in its payload, so the grep can see them.
    grep -q -a -F KAVRIN-HEADER "$installer" || fail "the installer carries no header marker" ;;
*)
    fail "unknown case" ;;
esac

#!/bin/bash
# Unattended installations and removals from a response file (/R:, /L1:), headless with no input
# script: what they install, what they report, and what they refuse.
#   unattended_e2e.sh BINARY_DIR CASE
set -eu

bin=$1
case_name=$2
suite=unattended
. "$(dirname "$0")/machine_runs.sh"

# unattended CODE RESPONSE [OPTION...]: writes the response file to C:\RESPONSE.RSP (RESPONSE
# with printf's escapes, or @FILE: that file's bytes) and runs the installer with it, its report
# going to C:\REPORT.TXT; expects the exit code.
unattended() {
    local expected=$1 response=$2
    shift 2
    if [ "${response:0:1}" = @ ]; then
        cp "${response:1}" "$drives/C/RESPONSE.RSP"
    else
        printf '%b' "$response" >"$drives/C/RESPONSE.RSP"
    fi
    set +e
    env -u DISPLAY -u OS2_INPUT -u OS2_DISPLAY OS2_MACHINE="$machine" timeout 120 "$installer" \
        '/R:C:\RESPONSE.RSP' '/L1:C:\REPORT.TXT' "$@" >"$work/stdout.txt" 2>"$work/stderr.txt"
    code=$?
    set -e
    rm -f "$drives/C/RESPONSE.RSP"
    [ "$code" -eq "$expected" ] || fail "exit code $code, expected $expected: $(cat "$work/stderr.txt")"
}
# response_block FILE: the first block fenced as ```response in FILE.
response_block() { awk '/^```response *$/ { on = 1; next } /^```/ { if (on) exit } on' "$1"; }
report() { tr -d '\r' <"$drives/C/REPORT.TXT"; }
said() { grep -qxF -- "$1" "$work/stdout.txt" || fail "standard output lacks: $1"; }
reported() { report | grep -qxF -- "$1" || fail "the report lacks: $1"; }
unchanged() { # unchanged WHAT: the machine is as the snapshot "before", the report aside
    rm -f "$drives/C/REPORT.TXT"
    matches before "$machine" || fail "$1: the machine changed"
}

case "$case_name" in
express)
    # The same machine as the express installation through the pages, the log's times aside.
    quiet_machine "$work/scripted"
    machine=$work/scripted drives=$work/scripted/drives
    play 0 "$complete_script
exit"
    machine=$work/machine drives=$machine/drives
    quiet_machine
    unattended 0 'licence = accept\n'
    said "unattended installation of Kelvane Oravel 7.1"
    said "package 1 of 1, ORV Main Package: installing 105 files and folders"
    said "package 1 of 1, ORV Main Package: done"
    said "98 files installed, 11 desktop objects, CONFIG.SYS changed"
    said "Kelvane Oravel 7.1: installed (exit code 0)"
    [ ! -s "$work/stderr.txt" ] || fail "standard error: $(cat "$work/stderr.txt")"
    for line in "page Licence: accepted" "page Install type: express" \
        "page Completion: reboot later" 'file: C:\ORV\qzoption.exe' \
        'C:\CONFIG.SYS: line added: DEVICE=C:\OS2\VODEZIV.IVA' \
        "desktop object: Oravel Options <ORV_OPTIONS>"; do
        reported "$line"
    done
    [ "$(log_of | tail -1)" = "<End>" ] || fail "the install log's section has no end"
    rm "$drives/C/REPORT.TXT"
    diff -rq -x KVINST.LOG -x KVBACKUP "$work/scripted/drives" "$drives" >&2 ||
        fail "the drives differ from an installation through the pages"
    desktop "$work/scripted" | diff -u - <(desktop) >&2 ||
        fail "the desktop differs from an installation through the pages" ;;
custom)
    # Every page's answer from the file: another drive, the driver not activated, the package
    # by its name, a byte-order mark, comments and keys in capitals.
    quiet_machine
    add_drive D
    unattended 0 '\xef\xbb\xbf# Oravel on the data drive\nLICENCE = accept\n; the files\ndestination = D:\\Apps\\Oravel\npackages = orv main package\nactivate_driver = no\ncheck_for_updates = no\nreboot = no\n'
    [ -f "$drives/D/Apps/Oravel/qzoption.exe" ] || fail "nothing in D:\\Apps\\Oravel"
    [ ! -e "$drives/C/ORV" ] || fail "files went to C:\\ORV as well"
    reported 'page Destination: D:\Apps\Oravel'
    reported "page Activate the driver: no"
    said "Kelvane Oravel 7.1: installed (exit code 0)" ;;
newer_file)
    # A file newer than the product's is kept by default and replaced with replace_newer_files.
    quiet_machine
    mkdir -p "$drives/C/ORV"
    printf 'my own build\r\n' >"$drives/C/ORV/qzoption.exe"
    touch -d '2030-01-01' "$drives/C/ORV/qzoption.exe"
    unattended 0 'licence = accept\n'
    said 'question: File "C:\ORV\qzoption.exe" has a newer modification time. Overwrite?'
    said "answer: no (replace_newer_files)"
    grep -q 'my own build' "$drives/C/ORV/qzoption.exe" || fail "the newer file was replaced"
    unattended 0 'licence = accept\nreplace_newer_files = yes\n'
    said "answer: yes (replace_newer_files)"
    ! grep -q 'my own build' "$drives/C/ORV/qzoption.exe" || fail "the newer file was kept" ;;
refused)
    # A page that does not take its answer ends the run before anything changed.
    quiet_machine
    snapshot before
    unattended 5 'install_type = express\n'
    said "notice: Please click the I agree checkmark when you have read the license and agree."
    grep -qF "the Licence page did not take the response file's answers" "$work/stderr.txt" ||
        fail "the refusal names no page"
    reported "page Licence: not accepted"
    unchanged "no licence"
        unattended 5 'licence = accept\ndestination = C:\\CONFIG.SYS\n'
    grep -qF "the Destination page did not take" "$work/stderr.txt" || fail "no Destination refusal"
    unchanged "a file as the destination"
    # The express directory is checked too: a file in its place.
    : >"$drives/C/ORV"
    snapshot before
    unattended 5 'licence = accept\n'
    said 'notice: C:\ORV is a file, not a directory. Please enter another directory.'
    grep -qF "the Install type page did not take" "$work/stderr.txt" || fail "no Install type refusal"
    unchanged "a file as the destination" ;;
bad_response)
    # A response file that is not understood changes nothing, with one line naming its line.
    quiet_machine
    snapshot before
    while IFS='|' read -r text expected; do
        unattended 10 "$text"
        grep -qF -- "$expected" "$work/stderr.txt" || fail "for '$text': $(cat "$work/stderr.txt")"
        [ "$(wc -l <"$work/stderr.txt")" -eq 1 ] || fail "more than one line for '$text'"
        unchanged "$text"
    done <<'EOF'
licence = accept\ncolour = red\n|line 2: unknown key "colour"
reboot = later\n|reboot must be yes or no
licence = accept\nlicence = accept\n|line 2: licence is given twice
packages = 0\n|no package 0
packages = Extras\n|no package is named "Extras"
install_type = express\ndestination = D:\\ORV\n|install_type = custom
just some words\n|line 1: "key = value" expected
EOF
    unattended 10 '' /X
    grep -qF 'unknown option "/X"' "$work/stderr.txt" || fail "an unknown option was taken"
    rm -f "$drives/C/RESPONSE.RSP"
    set +e
    env -u DISPLAY OS2_MACHINE="$machine" "$installer" '/R:C:\NONE.RSP' 2>"$work/stderr.txt"
    code=$?
    set -e
    [ "$code" -eq 10 ] && grep -qF 'C:\NONE.RSP cannot be read' "$work/stderr.txt" ||
        fail "a missing response file: exit $code, $(cat "$work/stderr.txt")"
    unchanged "a missing response file" ;;
removal)
    # Installed and removed again without a person: the machine is as before.
    quiet_machine
    snapshot before
    unattended 0 'licence = accept\n'
    unattended 5 'remove_product = no\n' /UNINSTALL
    said "answer: no (remove_product)"
    [ -f "$drives/C/ORV/qzoption.exe" ] || fail "remove_product = no removed the product"
    unattended 0 '' /UNINSTALL
    said "unattended removal of Kelvane Oravel 7.1"
    said "Kelvane Oravel has been removed from your computer.  You must reboot for the changes to take effect."
    said "Kelvane Oravel 7.1: removed (exit code 0)"
    rm "$drives/C/REPORT.TXT"
    matches before "$machine" CONFIG.ORV || fail "the machine is not as before" ;;
script_not_played)
    # An input script beside a response file is not played: nobody is meant to act.
    quiet_machine
    printf 'click 999\n' >"$work/input.txt"
    printf 'licence = accept\n' >"$drives/C/RESPONSE.RSP"
    set +e
    env -u DISPLAY OS2_MACHINE="$machine" OS2_DISPLAY=headless OS2_INPUT="$work/input.txt" \
        timeout 120 "$installer" '/R:C:\RESPONSE.RSP' >"$work/stdout.txt" 2>"$work/stderr.txt"
    code=$?
    set -e
    [ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/stderr.txt")"
    grep -qF "OS2_INPUT is not played" "$work/stderr.txt" || fail "the script was not named" ;;
newer_version)
    # The update pages answered from the file: a newer version found, downloaded from site 2.
    quiet_machine
    sed -i "s|^installed = .*|installed = [\"FTPAPI\"]|" "$machine/machine.toml"
    ftp_server '[update]' 'version=7.2.0' 'date=30.11.2026' 'location1=Kelvane Europe' \
        'location2=Kelvane America' 'location3=Mirror Three' 'location4=Mirror Four'
    unattended 0 'licence = accept\ncheck_for_updates = yes\nnewer_version = download\ndownload_site = 2\n'
    for line in "page Update check: yes" "page Newer version: download" \
        "page Download site: 2, Kelvane America" "page Install type: express"; do
        reported "$line"
    done ;;
docs_response_files)
    # The response files README.md and docs/unattended.md show, played as they stand there.
    quiet_machine
    add_drive D
    response_block "$src/README.md" >"$work/readme.rsp"
    [ -s "$work/readme.rsp" ] || fail "no response file in README.md"
    grep -qF "build/orv71-install '/R:C:\CUSTOM.RSP' '/L1:C:\CUSTOM.TXT'" "$src/README.md" ||
        fail "README.md does not run it as this test does"
    unattended 0 "@$work/readme.rsp"
    [ -f "$drives/D/APPS/ORV/qzoption.exe" ] || fail "README: nothing in D:\APPS\ORV"
    rm -rf "$machine"
    quiet_machine
    response_block "$src/docs/unattended.md" >"$work/docs.rsp"
    [ "$(grep -c '^[a-z_]* = ' "$work/docs.rsp")" -eq 13 ] ||
        fail "docs/unattended.md's example does not give every key"
    unattended 0 "@$work/docs.rsp"
    [ -f "$drives/C/APPS/ORAVEL/qzoption.exe" ] || fail "docs: nothing in C:\APPS\ORAVEL" ;;
*)
    fail "unknown case" ;;
esac
echo "PASS ($case_name)"

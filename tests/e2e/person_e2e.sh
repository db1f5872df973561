#!/bin/bash
# What a person meets first: the destination checked on its page, the command line's --help and
# --version, and the scripts the README and docs/ show, played as they stand there.
#   person_e2e.sh BINARY_DIR CASE
set -eu

bin=$1
case_name=$2
suite=person
. "$(dirname "$0")/machine_runs.sh"

make_machine() { "$bin/os2machine" create "$@" "$machine" >/dev/null; }

no_ftp_library() { sed -i 's|^installed = .*|installed = []|' "$machine/machine.toml"; }

: >"$work/input.txt"
say() { printf '%s\n' "$@" >>"$work/input.txt"; }
run() { # run EXPECTED_CODE [SCRIPT]
    set +e
    OS2_MACHINE=$machine OS2_DISPLAY=headless OS2_INPUT=${2:-$work/input.txt} \
        timeout 120 "$installer" >"$work/stdout.txt" 2>"$work/stderr.txt"
    code=$?
    set -e
    [ "$code" -eq "$1" ] || fail "exit code $code, expected $1: $(cat "$work/stderr.txt")"
}

# doc_scripts FILE: the blocks fenced as ```script in FILE, each written to $work/doc-N.txt
# (N from 1); prints how many.
doc_scripts() {
    awk -v out="$work/doc-" '
        /^```script *$/ { n++; on = 1; next }
        /^```/ { on = 0; next }
        on { print > (out n ".txt") }
        END { print n + 0 }' "$1"
}

# refused ENTRY NOTICE: types ENTRY on the Destination page, presses Next, and expects NOTICE
# with the page still there afterwards.
refused() {
    local entry=${1//\"/\"\"} notice=${2//\"/\"\"}
    say "type 367 \"$entry\"" "click 371" "wait msgbox" "expect msgbox \"$notice\"" "answer OK" \
        "wait 337"
}

case $case_name in
destination_refused)
    # Each faulty destination is named on its page; nothing is installed anywhere.
    make_machine
    supported_adapter "$machine/machine.toml"
    no_ftp_library
    add_drive E 1
    long="C:\\$(printf 'A%.0s' $(seq 297))"
    say "wait 330" "click 371" "wait 331" "click 361" "click 371" \
        "wait 336" "click 363" "click 371" "wait 337"
    refused "" 'Please enter the directory to install Kelvane Oravel into, for example C:\ORV.'
    refused 'Q:\ORV' 'Drive Q: is not available. Please choose a drive from the list.'
    refused 'C:\A<B' 'A directory name cannot contain the character <. Please enter another directory.'
    refused "$long" 'The directory name is too long: Kelvane Oravel needs one of at most 238 characters. Please enter a shorter one.'
    refused 'C:\CONFIG.SYS' 'C:\CONFIG.SYS is a file, not a directory. Please enter another directory.'
    refused '\\server\share' 'Kelvane Oravel must be installed on a drive of this computer, not on a network share. Please enter a directory with its drive letter, for example C:\ORV.'
    refused 'ORVREL' '"ORVREL" is not a full path. Please enter the directory with its drive letter, for example C:\ORV.'
    refused '\ORVX' '"\ORVX" is not a full path. Please enter the directory with its drive letter, for example C:\ORV.'
    refused 'E:\APPS' 'Kelvane Oravel needs 6 megabytes on drive E:, which has 1 megabytes free. Please choose another drive, or make room on this one.'
    say "click 258" "exit"
    run 5
    [ -z "$(ls -A "$drives/E")" ] || fail "files went to E:"
    [ ! -e "$drives/C/ORVREL" ] && [ ! -e "$drives/C/ORV" ] || fail "files went to C:" ;;
destination_accepted)
    # A sound destination on another drive goes on to the driver options and installs there.
    make_machine
    supported_adapter "$machine/machine.toml"
    no_ftp_library
    add_drive E 50
    say "wait 330" "click 371" "wait 331" "click 361" "click 371" \
        "wait 336" "click 363" "click 371" "wait 337" "type 367 \"e:\\Apps\\ORV\\\"" "click 371" \
        "wait 338" "click 363" "click 371" "wait 339" "click 371" \
        "wait 341" "click 368" "click 371" "exit"
    run 0
    [ -f "$drives/E/Apps/ORV/qzoption.exe" ] || fail "nothing in E:\\Apps\\ORV" ;;
help_options)
    # Asking how to use a program makes no machine and opens no window.
    for option in --help /? -h; do
        OS2_MACHINE=$machine "$installer" "$option" >"$work/out.txt" 2>"$work/err.txt" ||
            fail "$option: exit code $?"
        for word in /UNINSTALL --help --version OS2_INPUT; do
            grep -qF -- "$word" "$work/out.txt" || fail "$option: the usage does not name $word"
        done
    done
    OS2_MACHINE=$machine "$installer" --version >"$work/out.txt" || fail "--version: exit code $?"
    grep -q '^orv71-install: kvinst' "$work/out.txt" || fail "--version: $(cat "$work/out.txt")"
    OS2_MACHINE=$machine "$bin/pmdemo" --help >"$work/out.txt" || fail "pmdemo --help: exit code $?"
    grep -q '^Usage: pmdemo' "$work/out.txt" || fail "pmdemo --help: $(cat "$work/out.txt")"
    OS2_MACHINE=$machine "$bin/pmdemo" --version >/dev/null || fail "pmdemo --version: exit code $?"
    [ ! -e "$machine" ] || fail "a machine folder was created" ;;
bench_help)
    # Every option a benchmark reads is explained by its --help.
    for bench in codec_bench extraction_bench; do
        [ -x "$bin/bench/$bench" ] || { echo "SKIP: $bench is not built"; exit 77; }
        "$bin/bench/$bench" --help >"$work/out.txt" || fail "$bench --help: exit code $?"
        grep -o '"--[a-z-]*"' "$src/bench/$bench.cpp" | tr -d '"' | sort -u >"$work/options.txt"
        [ -s "$work/options.txt" ] || fail "$bench: no options found in its source"
        while read -r option; do
            grep -qF -- "$option" "$work/out.txt" || fail "$bench --help does not explain $option"
        done <"$work/options.txt"
    done ;;
readme_custom_destination)
    # The README's unattended installation to D:\APPS\ORV, on the machine its recipe makes.
    [ "$(doc_scripts "$src/README.md")" -ge 1 ] || fail "no script in README.md"
    make_machine
    mkdir -p "$drives/D"
    printf '\n[drive.D]\nroot = "drives/D"\n' >>"$machine/machine.toml"
    run 0 "$work/doc-1.txt"
    [ -f "$drives/D/APPS/ORV/qzoption.exe" ] || fail "nothing in D:\\APPS\\ORV"
    [ ! -e "$drives/C/ORV" ] || fail "files went to C:\\ORV" ;;
readme_display_adapter)
    # The README's display adapter: with it, the first thing shown is the Welcome page.
    awk '/^```toml *$/ { on = 1; next } /^```/ { if (on) exit } on' "$src/README.md" >"$work/pci.toml"
    grep -q '^\[\[pci.function\]\]' "$work/pci.toml" || fail "no [[pci.function]] table in README.md"
    make_machine
    cat "$work/pci.toml" >>"$machine/machine.toml"
    run 5 <(printf '%s\n' "wait 330" "click 258" "exit") ;;
tools_kvpack_build)
    # The kvpack build command of docs/tools.md, run as written there (with this build folder),
    # gives the whole product: 105 members in the main package.
    grep -F 'build/kvpack build --runtime build/kvinst --product' "$src/docs/tools.md" |
        sed -e 's/ *#.*//' -e "s|build/|$bin/|g" -e "s| my-install| $work/my-install|" >"$work/build.sh"
    [ -s "$work/build.sh" ] || fail "no kvpack build command in docs/tools.md"
    (cd "$work" && bash "$work/build.sh") || fail "the documented kvpack build failed"
    "$bin/kvpack" show "$work/my-install" >"$work/show.txt"
    grep -q '^Package 1 .*, 105 members$' "$work/show.txt" ||
        fail "the main package is not whole: $(grep '^Package' "$work/show.txt")" ;;
docs_scripts_played)
    # Every script a document shows (fenced as ```script) is played by a case here or by
    # wizard_e2e.sh docs_script_example; a new one without its case fails.
    played="README.md:1 docs/scripts.md:1"
    for doc in "$src/README.md" "$src"/docs/*.md; do
        name=${doc#"$src/"}
        count=$(doc_scripts "$doc")
        for n in $(seq 1 "$count"); do
            case " $played " in
            *" $name:$n "*) ;;
            *) fail "$name shows script $n that no test plays" ;;
            esac
        done
        # A script fenced otherwise would escape the check.
        if awk '/^```script *$/ { s = 1; next } /^```/ { if (on || s) { on = 0; s = 0 } else on = 1; next }
                on && /^(wait|click|answer) / { found = 1 } END { exit !found }' "$doc"; then
            fail "$name shows a script not fenced as \`\`\`script"
        fi
    done ;;
*)
    fail "unknown case" ;;
esac
echo "ok ($case_name)"

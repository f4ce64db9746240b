#!/usr/bin/env bash
# Runs one transcript case: starts PROGRAM in a fresh temporary directory holding the case's
# contacts.txt (if any), types the case's input, and compares standard output byte for byte
# with the case's expected output. Standard error must stay empty and the exit status 0.
# TRANSCRIPT_WRAPPER, when set, is put in front of the program (e.g. valgrind), and so is
# TRANSCRIPT_EMULATOR, the emulator that runs a program built for another system.
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 PROGRAM CASE_DIR" >&2
    exit 2
fi
program=$1
case_dir=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/cwd"
if [[ -e $case_dir/contacts.txt ]]; then
    cp -R "$case_dir/contacts.txt" "$work/cwd/contacts.txt"
fi

status=0
# No case writes more than a few kilobytes; the file size limit stops a program that writes
# without end before it fills the disk.
# shellcheck disable=SC2086 # the wrapper is a command line, split on purpose
(cd "$work/cwd" && ulimit -f 8192 && ${TRANSCRIPT_WRAPPER:-} ${TRANSCRIPT_EMULATOR:-} "$program" <"$case_dir/input" >"$work/stdout" 2>"$work/stderr") || status=$?

failed=0
if [[ $status -ne 0 ]]; then
    echo "exit status $status, expected 0"
    failed=1
fi
if [[ -s $work/stderr ]]; then
    echo "standard error was not empty:"
    cat "$work/stderr"
    failed=1
fi
if ! cmp -s "$case_dir/expected" "$work/stdout"; then
    echo "standard output differs from $case_dir/expected:"
    diff -u --label expected --label actual "$case_dir/expected" "$work/stdout" | cat -A | head -n 80 || true
    failed=1
fi
exit $failed

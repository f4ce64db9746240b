#!/usr/bin/env bash
# Runs one transcript case: starts PROGRAM in a fresh temporary directory holding the case's
# contacts.txt (if any), gives it the case's input, and compares standard output byte for byte
# with the case's expected output. Standard error must stay empty, the exit status 0, and the
# run must end within TRANSCRIPT_TIMEOUT seconds: 90 unless set, within the tests' own limit
# and long enough for Wine to make its prefix on a first run.
#
# WAY is how the input reaches the program, each the way some user or script starts it, and
# each ending differently on some system:
#   file       standard input is the case's input file (the default)
#   pipe       standard input is a pipe, written and closed by another process
#   fifo       standard input is a named pipe, written and closed by another process
#   socket     standard input is a socket, whose peer writes and then shuts its sending side
#              down, staying connected until the program ends
#   book-fifo  standard input is the file, and contacts.txt a named pipe whose writer is
#              waiting when the program starts, and writes the case's book and closes
#
# TRANSCRIPT_WRAPPER, when set, is put in front of the program (e.g. valgrind), and so is
# TRANSCRIPT_EMULATOR, the emulator that runs a program built for another system.
set -euo pipefail

ways='file|pipe|fifo|socket|book-fifo'
if [[ $# -lt 2 || $# -gt 3 ]] || ! [[ ${3:-file} =~ ^($ways)$ ]]; then
    echo "usage: $0 PROGRAM CASE_DIR [$ways]" >&2
    exit 2
fi
# Both are used from the program's own folder.
program=$1
[[ $program != */* ]] || program=$(realpath "$program")
case_dir=$(realpath "$2")
way=${3:-file}
timeout=${TRANSCRIPT_TIMEOUT:-90}

work=$(mktemp -d)
writer=""
cleanup() {
    # A writer that no reader ever met is still waiting in its open.
    if [[ -n $writer ]]; then
        kill "$writer" 2>/dev/null || true
        wait "$writer" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/cwd"
if [[ $way == book-fifo ]]; then
    if [[ -e $case_dir/contacts.txt && ! -f $case_dir/contacts.txt ]]; then
        echo "skipped: this case's contacts.txt is not a file that a named pipe can carry"
        exit 0
    fi
    mkfifo "$work/cwd/contacts.txt"
    book=$case_dir/contacts.txt
    [[ -e $book ]] || book=/dev/null
    # The writer's open waits for the program's.
    cat "$book" >"$work/cwd/contacts.txt" &
    writer=$!
elif [[ -e $case_dir/contacts.txt ]]; then
    cp -R "$case_dir/contacts.txt" "$work/cwd/contacts.txt"
fi

# No case writes more than a few kilobytes; the file size limit stops a program that writes
# without end before it fills the disk. A run that does not end in time has failed: the input
# ends only where the program sees its end.
# shellcheck disable=SC2206 # the wrapper and the emulator are command lines, split on purpose
command=(timeout --kill-after=5 "$timeout" ${TRANSCRIPT_WRAPPER:-} ${TRANSCRIPT_EMULATOR:-} "$program")
input=$case_dir/input
# Starts the program in its folder, with standard input as the caller gives it.
run() {
    cd "$work/cwd" && ulimit -f 8192 && exec "$@" >"$work/stdout" 2>"$work/stderr"
}
# A socket of a socketpair as standard input. Its peer, in perl, writes the input, shuts its
# sending side down and waits for the program, whose status it returns.
socket_peer='
    use Socket;
    my $file = shift @ARGV;
    socketpair(my $peer, my $program, AF_UNIX, SOCK_STREAM, PF_UNSPEC) or die "socketpair: $!";
    my $pid = fork // die "fork: $!";
    if ($pid == 0) {
        close $peer;
        open(STDIN, "<&", $program) or die "dup: $!";
        close $program;
        exec @ARGV or die "exec: $!";
    }
    close $program;
    $SIG{PIPE} = "IGNORE";
    open(my $in, "<", $file) or die "$file: $!";
    local $/;
    my $text = <$in>;
    while (length $text) {
        my $written = syswrite($peer, $text) // last;
        substr($text, 0, $written) = "";
    }
    shutdown($peer, 1);
    waitpid($pid, 0);
    exit(($? & 127) ? 128 + ($? & 127) : $? >> 8);
'
set +e
case $way in
    file | book-fifo)
        (run "${command[@]}" <"$input")
        status=$?
        ;;
    pipe)
        # The status is the program's, not cat's, which a program that stops reading early
        # may end with SIGPIPE.
        cat "$input" | (run "${command[@]}")
        status=${PIPESTATUS[1]}
        ;;
    fifo)
        mkfifo "$work/input"
        cat "$input" >"$work/input" &
        writer=$!
        (run "${command[@]}" <"$work/input")
        status=$?
        ;;
    socket)
        (run perl -e "$socket_peer" "$input" "${command[@]}" </dev/null)
        status=$?
        ;;
esac
set -e

failed=0
if [[ $status -eq 124 || $status -eq 137 ]]; then
    echo "still running after $timeout s, with its input from a $way"
    failed=1
elif [[ $status -ne 0 ]]; then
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

#!/usr/bin/env bash
# Times whole runs of the release binary against the data model's floor on generated contacts
# files of 10^4, 10^5 and 10^6 records, writes a report with a table and a plot, and checks
# the targets.
#
# The floor (bench/floor_reference.cpp) does the program's work for the same run and writes
# the same bytes, checked here with cmp: the file split into heap records of five strings in
# a linked list, printed or listed through copies from the records' getters, all freed, as
# fast as the system allows. Each scenario (load, print, listing) runs with its output to
# /dev/null and through a pipe, in pairs of the program and the floor one right after the
# other, pinned to one core, RUNS pairs at 10^6 records (default 15) and five times as many
# at the smaller sizes, whose runs are short enough for a busy machine to stretch. A pair's
# ratio is the program's time over the floor's; the report gives the median ratio and its
# range, the median times, callgrind's instruction ratio at 10^5 records (which no other load
# on the machine moves), and the peak memory from /usr/bin/time -v.
#
# Usage: bench/run_scaling.sh [--update] [RUNS]
# The report goes to build/bench/report/ (BENCHMARKS.md and scaling.png); with --update it
# replaces BENCHMARKS.md and bench/scaling.png in the tree. Exits 1 when a target is not met
# or the floor's bytes differ from the program's.
set -euo pipefail
exec </dev/null
cd "$(dirname "$0")/.."
root=$PWD
update=false
if [[ ${1:-} == --update ]]; then
    update=true
    shift
fi
runs=${1:-15}
sizes=(10000 100000 1000000)
scenarios=(load print listing)
outputs=(file pipe)
# The targets at 10^6 records: the most the program may take, as a multiple of the floor's
# time for the same run, and the most memory it may use beyond the floor's.
TIME_LIMIT=1.05
MEMORY_MARGIN_MB=2
GROWTH_LIMIT=1.25

# The build and Google Benchmark; gnuplot draws the plot, GNU time measures peak memory,
# util-linux's taskset pins the runs and valgrind counts instructions.
packages=(cmake g++ ninja-build libbenchmark-dev gnuplot-nox time util-linux valgrind)
missing=()
for package in "${packages[@]}"; do
    if ! grep -q 'install ok installed' <<<"$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} > 0)); then
    as_root=()
    ((EUID == 0)) || as_root=(sudo)
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
program=$root/build/bench/app/addressbook
generator=$root/build/bench/bench/generate_contacts
floor=$root/build/bench/bench/floor_reference
if $update; then
    report=$root/BENCHMARKS.md
    plot=$root/bench/scaling.png
    plot_link=bench/scaling.png
else
    mkdir -p "$root/build/bench/report"
    report=$root/build/bench/report/BENCHMARKS.md
    plot=$root/build/bench/report/scaling.png
    plot_link=scaling.png
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What is typed for each scenario: the floor's mode of the same name writes the same bytes.
printf '8\n' >"$work/load.in"
printf '7\n8\n' >"$work/print.in"
printf '2\n-1\n8\n' >"$work/listing.in"
# The last core, which the machine's own work is least likely to be on.
core=$(($(nproc) - 1))

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f\n", b - a }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
lowest() { sort -g | head -n 1; }
highest() { sort -g | tail -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# One run of the program or the floor ("program" or "floor") for a scenario and an output, in
# the folder of the size, pinned; appends its wall time to its times file.
run_one() {
    local dir=$1 who=$2 scenario=$3 output=$4 start end command
    if [[ $who == program ]]; then
        command=("$program")
    else
        command=("$floor" contacts.txt "$scenario")
    fi
    start=$(now)
    if [[ $output == pipe ]]; then
        (cd "$dir" && taskset -c "$core" "${command[@]}" <"$work/$scenario.in" | cat >/dev/null)
    else
        (cd "$dir" && taskset -c "$core" "${command[@]}" <"$work/$scenario.in" >/dev/null)
    fi
    end=$(now)
    elapsed "$start" "$end" >>"$dir/$who-$scenario-$output.times"
}

# The peak resident set (KiB) of one run.
peak_of() {
    local dir=$1 who=$2 scenario=$3
    if [[ $who == program ]]; then
        (cd "$dir" && /usr/bin/time -f %M -o "$work/peak" "$program" <"$work/$scenario.in" >/dev/null)
    else
        (cd "$dir" && /usr/bin/time -f %M -o "$work/peak" "$floor" contacts.txt "$scenario" >/dev/null)
    fi
    tail -n 1 "$work/peak"
}

# The instructions callgrind counts in one run.
instructions_of() {
    local dir=$1 who=$2 scenario=$3 command
    if [[ $who == program ]]; then
        command=("$program")
    else
        command=("$floor" contacts.txt "$scenario")
    fi
    (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "${command[@]}" \
        <"$work/$scenario.in" 2>&1 >/dev/null | awk '/Collected :/ { print $NF }')
}

runs_of() { if (($1 < 1000000)); then echo $((5 * runs)); else echo "$runs"; fi; }
declare -A time_of ratio_of low_of high_of peak instructions
differs=0
for size in "${sizes[@]}"; do
    dir=$work/$size
    mkdir -p "$dir"
    "$generator" "$size" >"$dir/contacts.txt"
    size_runs=$(runs_of "$size")
    echo "records $size: $(wc -c <"$dir/contacts.txt") bytes, $size_runs pairs each" >&2
    for scenario in "${scenarios[@]}"; do
        # The same bytes, or the floor is not doing the program's work.
        (cd "$dir" && "$program" <"$work/$scenario.in" >"$work/program.out")
        (cd "$dir" && "$floor" contacts.txt "$scenario" >"$work/floor.out")
        if ! cmp -s "$work/program.out" "$work/floor.out"; then
            echo "the floor's $scenario of $size records differs from the program's" >&2
            differs=1
        fi
        peak[$size,program,$scenario]=$(peak_of "$dir" program "$scenario")
        peak[$size,floor,$scenario]=$(peak_of "$dir" floor "$scenario")
    done
    for ((r = 0; r < size_runs; r++)); do
        for scenario in "${scenarios[@]}"; do
            for output in "${outputs[@]}"; do
                run_one "$dir" program "$scenario" "$output"
                run_one "$dir" floor "$scenario" "$output"
            done
        done
    done
    for scenario in "${scenarios[@]}"; do
        for output in "${outputs[@]}"; do
            key=$size,$scenario,$output
            paste "$dir/program-$scenario-$output.times" "$dir/floor-$scenario-$output.times" |
                awk '{ printf "%.4f\n", $1 / $2 }' >"$dir/ratios"
            ratio_of[$key]=$(median <"$dir/ratios")
            low_of[$key]=$(lowest <"$dir/ratios")
            high_of[$key]=$(highest <"$dir/ratios")
            time_of[$key,program]=$(median <"$dir/program-$scenario-$output.times")
            time_of[$key,floor]=$(median <"$dir/floor-$scenario-$output.times")
        done
    done
done
mid=100000
big=1000000
echo "instructions at $mid records, under callgrind" >&2
for scenario in "${scenarios[@]}"; do
    for who in program floor; do
        instructions[$scenario,$who]=$(instructions_of "$work/$mid" "$who" "$scenario")
    done
done

# --- Report ------------------------------------------------------------------------------
{
    printf '# records'
    for scenario in "${scenarios[@]}"; do printf '\t%s\tfloor %s' "$scenario" "$scenario"; done
    printf '\n'
    for size in "${sizes[@]}"; do
        printf '%s' "$size"
        for scenario in "${scenarios[@]}"; do
            printf '\t%s\t%s' "${time_of[$size,$scenario,pipe,program]}" \
                "${time_of[$size,$scenario,pipe,floor]}"
        done
        printf '\n'
    done
} >"$work/plot.dat"
gnuplot <<EOF
set terminal pngcairo size 900,600 noenhanced
set output '$plot'
set title 'addressbook against its floor: median wall time of whole runs, output through a pipe'
set xlabel 'records in contacts.txt'
set ylabel 'seconds'
set logscale xy
set key top left
set grid
plot '$work/plot.dat' using 1:3 with linespoints title 'floor: load', \
     '' using 1:2 with linespoints title 'load (8)', \
     '' using 1:5 with linespoints title 'floor: print', \
     '' using 1:4 with linespoints title 'print (7, 8)', \
     '' using 1:7 with linespoints title 'floor: listing', \
     '' using 1:6 with linespoints title 'listing (2, -1, 8)'
EOF

mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }'; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit) ? "met" : "NOT met" }'; }
cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
{
    echo "# Benchmarks"
    echo
    echo "Written by \`bench/run_scaling.sh$($update && echo ' --update')\` on $(date -u '+%Y-%m-%d %H:%M UTC'); \`bench/run_scaling.sh\` checks the targets again."
    echo "Machine: $cpu, $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory,"
    echo "Linux $(uname -r), $(c++ --version | sed -n 1p). Machines here are shared: read the ratios,"
    echo "which compare runs made one right after the other on one core, rather than the seconds."
    echo
    echo "## Whole runs against the floor"
    echo
    echo "The release binary (\`build/bench/app/addressbook\`) on generated files (\`generate_contacts N\`:"
    echo "names of varied length, emails of 20 to 40 characters, phone numbers, mm/dd/yyyy dates), each"
    echo "run paired with the data model's floor (\`build/bench/bench/floor_reference\`), which does the"
    echo "program's work for the same run and writes the same bytes (compared with \`cmp\` on every"
    echo "size): the file read in blocks and split on whitespace into heap records of five"
    echo "\`std::string\`, each made once from its token, linked in heap nodes of a doubly linked list,"
    echo "printed or listed through copies from the records' getters, gathered in place, all freed."
    echo "Load types \`8\`, print \`7\` and \`8\`, listing \`2\`, \`-1\` and \`8\`; output goes to \`/dev/null\`"
    echo "(file) or through a pipe to \`cat\` (pipe). $runs pairs at 10^6 records, $(runs_of 1) at the smaller"
    echo "sizes, pinned to core $core. Each cell: the median of the pairs' ratios (program over floor),"
    echo "their range, and the median times."
    echo
    echo "| records | output | load | print | listing |"
    echo "| ---: | --- | --- | --- | --- |"
    for size in "${sizes[@]}"; do
        for output in "${outputs[@]}"; do
            row="| $size | $output"
            for scenario in "${scenarios[@]}"; do
                key=$size,$scenario,$output
                row+=" | ${ratio_of[$key]} (${low_of[$key]}–${high_of[$key]});"
                row+=" ${time_of[$key,program]} s against ${time_of[$key,floor]} s"
            done
            echo "$row |"
        done
    done
    echo
    echo "Instructions at 10^5 records, counted by callgrind (program over floor, which the machine's"
    echo "other work does not move; moving the same code to another address alone moves times by a"
    echo "few per cent):"
    echo
    echo "| | load | print | listing |"
    echo "| --- | ---: | ---: | ---: |"
    row="| program, millions"
    for scenario in "${scenarios[@]}"; do
        row+=" | $(awk -v n="${instructions[$scenario,program]}" 'BEGIN { printf "%.1f", n / 1e6 }')"
    done
    echo "$row |"
    row="| floor, millions"
    for scenario in "${scenarios[@]}"; do
        row+=" | $(awk -v n="${instructions[$scenario,floor]}" 'BEGIN { printf "%.1f", n / 1e6 }')"
    done
    echo "$row |"
    row="| program over floor"
    for scenario in "${scenarios[@]}"; do
        row+=" | $(ratio "${instructions[$scenario,program]}" "${instructions[$scenario,floor]}")"
    done
    echo "$row |"
    echo
    echo "Peak memory (the maximum resident set), MB (10^6 B):"
    echo
    echo "| records | load | print | listing |"
    echo "| ---: | --- | --- | --- |"
    for size in "${sizes[@]}"; do
        row="| $size"
        for scenario in "${scenarios[@]}"; do
            row+=" | $(mb "${peak[$size,program,$scenario]}") (floor $(mb "${peak[$size,floor,$scenario]}"))"
        done
        echo "$row |"
    done
    echo
    echo "![median wall time against records]($plot_link)"
    echo
    echo "## Targets at 10^6 records"
    echo
    echo "Checked on the median ratio of the pairs. The growth from 10^5 to 10^6 records is the"
    echo "median ratio at 10^6 over the one at 10^5, where the program grows no faster than the"
    echo "floor when it is 1. The last row checks that the floor is one: the program is no faster"
    echo "than it, less a 5 % margin, on any figure of any size."
    echo
    echo "| target | limit | measured | |"
    echo "| --- | ---: | ---: | --- |"
    for scenario in "${scenarios[@]}"; do
        for output in "${outputs[@]}"; do
            r=${ratio_of[$big,$scenario,$output]}
            echo "| $scenario, output to a $output, × floor | $TIME_LIMIT | $r | $(verdict "$r" "$TIME_LIMIT") |"
        done
    done
    for scenario in "${scenarios[@]}"; do
        g=$(ratio "${ratio_of[$big,$scenario,pipe]}" "${ratio_of[$mid,$scenario,pipe]}")
        echo "| growth 10^5 → 10^6, $scenario, × the floor's growth | $GROWTH_LIMIT | $g | $(verdict "$g" "$GROWTH_LIMIT") |"
    done
    for scenario in "${scenarios[@]}"; do
        beyond=$(awk -v a="${peak[$big,program,$scenario]}" -v b="${peak[$big,floor,$scenario]}" \
            'BEGIN { printf "%.1f", (a - b) * 1024 / 1e6 }')
        echo "| peak memory beyond the floor's, $scenario, MB | $MEMORY_MARGIN_MB | $beyond | $(verdict "$beyond" "$MEMORY_MARGIN_MB") |"
    done
    least=$(for size in "${sizes[@]}"; do
        for scenario in "${scenarios[@]}"; do
            for output in "${outputs[@]}"; do
                echo "${ratio_of[$size,$scenario,$output]}"
            done
        done
    done | lowest)
    echo "| the program against the floor, every size, scenario and output, at least | 0.95 | $least | $(awk -v v="$least" 'BEGIN { print (v >= 0.95) ? "met" : "NOT met: the floor misses a trick" }') |"
    echo
    echo "## Micro-benchmarks"
    echo
    echo "Google Benchmark, N = 10^3 to 10^6, with the fitted complexity. Run them with"
    echo "\`cmake --preset bench && cmake --build --preset bench\`, then"
    echo "\`build/bench/bench/contact_list_bench\`, \`build/bench/bench/dialogue_bench\` and"
    echo "\`build/bench/bench/record_bench\`. The last fills N records from a generated file's tokens"
    echo "two ways: each string made straight from its token, as the floor makes them"
    echo "(\`BM_FillFromTokens\`), and through the record's setters, as the loader fills them"
    echo "(\`BM_FillThroughSetters\`). A setter takes its value as a string of its own and moves it"
    echo "into the field, so every value short enough to sit inside its string is copied twice;"
    echo "the difference between the two, a record, is what the program's load pays beyond the"
    echo "floor's for keeping the setters."
    echo
    echo '```text'
    for benchmark in contact_list_bench dialogue_bench record_bench; do
        "$root/build/bench/bench/$benchmark" --benchmark_min_time=0.2 2>/dev/null |
            grep -E '^(BM_|Benchmark)'
    done
    echo '```'
} >"$report"
echo "wrote $report and $plot" >&2
status=0
if ((differs)); then
    echo "the floor does not write the program's bytes" >&2
    status=1
fi
if grep -q 'NOT met' "$report"; then
    grep 'NOT met' "$report" >&2
    echo "a target is not met" >&2
    status=1
fi
exit "$status"

#!/usr/bin/env bash
# Times whole runs of the release binary on generated contacts files of 10^4, 10^5 and 10^6
# records and writes a report with a table, a plot and the machine, and checks the targets.
#
# Each scenario runs RUNS times (default 5) at 10^6 records, and five times as often at the
# smaller sizes, whose runs are cheap and short enough for a busy machine to stretch,
# interleaved with the data model's floor (bench/floor_reference.cpp: the file split into
# heap records of five strings in a linked list, freed, and printed for the print scenarios,
# as fast as the system allows) and with `wc -w` on the same file, and the median wall time
# is reported; peak memory comes from /usr/bin/time -v. Output goes to a pipe. The targets
# are set on the ratio to the floor, which does the same work as the program and so moves
# with it from machine to machine; `wc -w` is shown beside it. The targets assume a machine
# that is not busy.
#
# Usage: bench/run_scaling.sh [--update] [RUNS]
# The report goes to build/bench/report/ (BENCHMARKS.md and scaling.png); with --update it
# replaces BENCHMARKS.md and bench/scaling.png in the tree. Exits 1 when a target is not met.
set -euo pipefail
exec </dev/null
cd "$(dirname "$0")/.."
root=$PWD
update=false
if [[ ${1:-} == --update ]]; then
    update=true
    shift
fi
runs=${1:-5}
sizes=(10000 100000 1000000)
scenarios=(load print select)
# The targets at 10^6 records: the most the program may take, as a multiple of the floor's
# time for the same work.
LOAD_LIMIT=2.0
PRINT_LIMIT=2.0
SELECT_LIMIT=2.0

# The build and Google Benchmark; gnuplot draws the plot and GNU time measures peak memory.
packages=(cmake g++ ninja-build libbenchmark-dev gnuplot-nox time)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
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
printf '8\n' >"$work/load.in"
printf '7\n8\n' >"$work/print.in"
printf '2\n-1\n8\n' >"$work/select.in"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f\n", b - a }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
minimum() { sort -g | head -n 1; }

# One timed run of a scenario in the directory holding contacts.txt; appends the wall time
# to its times file and the peak resident set (KiB) to its memory file.
run_scenario() {
    local dir=$1 scenario=$2 start end
    start=$(now)
    /usr/bin/time -v -o "$dir/$scenario.time" "$program" <"$work/$scenario.in" | cat >/dev/null
    end=$(now)
    elapsed "$start" "$end" >>"$dir/$scenario.times"
    awk -F': ' '/Maximum resident set size/ { print $2 }' "$dir/$scenario.time" >>"$dir/$scenario.memory"
}

# One timed run of the floor, loading only or printing too.
run_floor() {
    local dir=$1 mode=$2 start end
    start=$(now)
    if [[ $mode == print ]]; then
        "$floor" "$dir/contacts.txt" print | cat >/dev/null
    else
        "$floor" "$dir/contacts.txt"
    fi
    end=$(now)
    elapsed "$start" "$end" >>"$dir/floor-$mode.times"
}

run_wc() {
    local dir=$1 start end
    start=$(now)
    LC_ALL=C.UTF-8 wc -w "$dir/contacts.txt" >/dev/null
    end=$(now)
    elapsed "$start" "$end" >>"$dir/wc.times"
}

# The runs of a size: RUNS at the largest, five times as many below it.
runs_of() { if (($1 < 1000000)); then echo $((5 * runs)); else echo "$runs"; fi; }
for size in "${sizes[@]}"; do
    dir=$work/$size
    mkdir -p "$dir"
    "$generator" "$size" >"$dir/contacts.txt"
    size_runs=$(runs_of "$size")
    echo "records $size: $(wc -c <"$dir/contacts.txt") bytes, $size_runs runs each" >&2
    # One untimed warm-up so that every run reads the file from the page cache.
    (cd "$dir" && "$program" <"$work/load.in" >/dev/null && wc -w contacts.txt >/dev/null)
    for ((r = 0; r < size_runs; r++)); do
        run_wc "$dir"
        run_floor "$dir" load
        run_floor "$dir" print
        for scenario in "${scenarios[@]}"; do
            (cd "$dir" && run_scenario "$dir" "$scenario")
        done
    done
done

# --- Figures -----------------------------------------------------------------------------
# Each figure is worked out once here and only printed below: the peak memory of a size is
# the largest maximum resident set of all its runs, whatever the scenario. The table shows the
# median of the runs; the targets are checked on the fastest run of each, since a shared
# machine only ever adds time to a run, and most to the short runs of 10^5 records, whose
# noise a ratio of ratios would multiply.
declare -A time best peak
for size in "${sizes[@]}"; do
    dir=$work/$size
    for figure in wc floor-load floor-print "${scenarios[@]}"; do
        time[$size,$figure]=$(median <"$dir/$figure.times")
        best[$size,$figure]=$(minimum <"$dir/$figure.times")
    done
    peak[$size]=$(for scenario in "${scenarios[@]}"; do cat "$dir/$scenario.memory"; done |
        sort -n | tail -n 1)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }'; }
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit) ? "met" : "NOT met" }'; }
# The floor that each scenario is measured against.
declare -A floor_of=([load]=floor-load [print]=floor-print [select]=floor-print)

big=1000000
mid=100000
{
    printf '# records\twc\tload\tprint\tselect\tfloor-load\tfloor-print\n'
    for size in "${sizes[@]}"; do
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "${time[$size,wc]}" "${time[$size,load]}" \
            "${time[$size,print]}" "${time[$size,select]}" "${time[$size,floor-load]}" \
            "${time[$size,floor-print]}"
    done
} >"$work/plot.dat"
gnuplot <<EOF
set terminal pngcairo size 900,600 noenhanced
set output '$plot'
set title 'addressbook: median wall time of whole runs against records'
set xlabel 'records in contacts.txt'
set ylabel 'seconds'
set logscale xy
set key top left
set grid
plot '$work/plot.dat' using 1:6 with linespoints title 'floor: load', \
     '' using 1:7 with linespoints title 'floor: load and print', \
     '' using 1:2 with linespoints title 'wc -w', \
     '' using 1:3 with linespoints title 'load only (8)', \
     '' using 1:4 with linespoints title 'load and print (7, 8)', \
     '' using 1:5 with linespoints title 'load and selection listing (2, -1, 8)'
EOF

cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
{
    echo "# Benchmarks"
    echo
    echo "Written by \`bench/run_scaling.sh$($update && echo ' --update')\` on $(date -u '+%Y-%m-%d %H:%M UTC'); \`bench/run_scaling.sh\` checks the targets again."
    echo "Machine: $cpu, $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory,"
    echo "Linux $(uname -r), $(c++ --version | head -n 1). Machines here are shared: read the ratios,"
    echo "which compare runs made side by side, rather than the absolute seconds."
    echo
    echo "## Whole runs"
    echo
    echo "The release binary (\`build/bench/app/addressbook\`) on generated files (\`generate_contacts N\`:"
    echo "names of varied length, emails of 20 to 40 characters, phone numbers, mm/dd/yyyy dates),"
    echo "output to a pipe. Median wall time of $runs runs at 10^6 records and $(runs_of 1) at the smaller"
    echo "sizes, interleaved with the data model's floor (\`build/bench/bench/floor_reference\`: the"
    echo "file read in blocks and split on whitespace into heap records of five \`std::string\`,"
    echo "each made once from its token, linked in heap nodes, all freed; for the print and the"
    echo "selection, the records printed in the four-line format too, through a buffer of its own;"
    echo "nothing checked and nothing said) and with \`wc -w\` (UTF-8 locale) on the same file. Peak"
    echo "memory is the largest maximum resident set of all runs of that size, and the same figure"
    echo "is checked against its target."
    echo
    echo "| records | file | floor: load | floor: print | wc -w | load only | load and print | load and selection | peak memory | bytes per record |"
    echo "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
    for size in "${sizes[@]}"; do
        bytes=$(wc -c <"$work/$size/contacts.txt")
        kib=${peak[$size]}
        row="| $size | $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB"
        row+=" | ${time[$size,floor-load]} s | ${time[$size,floor-print]} s | ${time[$size,wc]} s"
        for scenario in "${scenarios[@]}"; do
            t=${time[$size,$scenario]}
            row+=" | $t s ($(ratio "$t" "${time[$size,${floor_of[$scenario]}]}")× floor,"
            row+=" $(ratio "$t" "${time[$size,wc]}")× wc)"
        done
        row+=" | $(mb "$kib") MB | $(awk -v k="$kib" -v n="$size" 'BEGIN { printf "%.0f", k * 1024 / n }') |"
        echo "$row"
    done
    echo
    echo "(× floor: the time as a multiple of the floor's for the same work, load only or load and"
    echo "print, on the same file in the same run; × wc: the same against \`wc -w\`.)"
    echo
    echo "![median wall time against records]($plot_link)"
    echo
    echo "## Targets at 10^6 records"
    echo
    echo "Checked on the fastest run of each figure, which noise on a shared machine only ever slows"
    echo "down. The last row checks that the floor is one: the program is no faster than it, less"
    echo "a 5 % margin, on any figure of any size."
    echo
    echo "| target | limit | measured | |"
    echo "| --- | ---: | ---: | --- |"
    for pair in "load:${LOAD_LIMIT}:load only" "print:${PRINT_LIMIT}:load and print" \
        "select:${SELECT_LIMIT}:load and selection listing"; do
        IFS=: read -r scenario limit label <<<"$pair"
        r=$(ratio "${best[$big,$scenario]}" "${best[$big,${floor_of[$scenario]}]}")
        echo "| $label, × floor | $limit | $r | $(verdict "$r" "$limit") |"
    done
    # Growth as a multiple of the floor's own growth over the same sizes: linear where the
    # data model is, whatever the machine's caches make of ten times the records.
    for scenario in "${scenarios[@]}"; do
        base=${floor_of[$scenario]}
        g=$(awk -v a="${best[$big,$scenario]}" -v b="${best[$mid,$scenario]}" \
            -v c="${best[$big,$base]}" -v d="${best[$mid,$base]}" 'BEGIN { printf "%.2f", (a / b) / (c / d) }')
        echo "| growth 10^5 → 10^6, $scenario, × the floor's growth | 1.25 | $g | $(verdict "$g" 1.25) |"
    done
    echo "| peak memory, MB (10^6 B) | 270 | $(mb "${peak[$big]}") | $(verdict "$(mb "${peak[$big]}")" 270) |"
    lowest=$(for size in "${sizes[@]}"; do
        for scenario in "${scenarios[@]}"; do
            ratio "${best[$size,$scenario]}" "${best[$size,${floor_of[$scenario]}]}"
            echo
        done
    done | sort -g | head -n 1)
    echo "| the program against the floor, every size and scenario, at least | 0.95 | $lowest | $(awk -v v="$lowest" 'BEGIN { print (v >= 0.95) ? "met" : "NOT met: the floor misses a trick" }') |"
    echo
    echo "## Micro-benchmarks"
    echo
    echo "Google Benchmark, N = 10^3 to 10^6, with the fitted complexity. Run them with"
    echo "\`cmake --preset bench && cmake --build --preset bench\`, then"
    echo "\`build/bench/bench/contact_list_bench\` and \`build/bench/bench/dialogue_bench\`."
    echo
    echo '```text'
    for benchmark in contact_list_bench dialogue_bench; do
        "$root/build/bench/bench/$benchmark" --benchmark_min_time=0.2 2>/dev/null |
            grep -E '^(BM_|Benchmark)'
    done
    echo '```'
} >"$report"
echo "wrote $report and $plot" >&2
if grep -q 'NOT met' "$report"; then
    grep 'NOT met' "$report" >&2
    echo "a target is not met" >&2
    exit 1
fi

#!/usr/bin/env bash
# The product's per-file copy steps made with plain system calls, one file
# after another, against the same steps through io_uring, many files' steps
# in one submission (bench/uring_copy.cpp, built here). Small files (default
# 20,000 of 15 to 30 bytes, some with other modes and older times) go into
# an empty directory; the two alternate, each run into a fresh target
# (removed untimed, sync before). Every figure is the whole process's wall
# time, with the CPU time it reports (io_uring's kernel workers included);
# each target is checked against the source (names, sizes, modes, mtimes,
# contents). Prints the medians and the ratio uring / plain, then the
# system calls of one run of each. Installs liburing-dev, g++, pkg-config
# and strace when missing.
# Usage: bench/uring_copy.sh [runs] [files]
set -euo pipefail
runs=${1:-11}
files=${2:-20000}
source "$(dirname "$0")/helpers.sh"

install_packages liburing-dev pkg-config g++ strace

work=$(mktemp -d "${TMPDIR:-/tmp}/uring_copy.XXXXXX")
trap 'rm -rf "$work"' EXIT
program=$work/uring_copy
g++ -std=c++20 -O2 -o "$program" "$(dirname "$0")/uring_copy.cpp" $(pkg-config --cflags --libs liburing)

mkdir "$work/quelle"
for ((i = 0; i < files; i++)); do
    text="Datei $i abcdefghijklmnopqrstuvwxyz"
    printf '%s\n' "${text:0:14 + i % 16}" > "$work/quelle/f$i.txt"
done
# Bits and times other than a new file's, so that copying them shows.
(
    cd "$work/quelle"
    chmod 755 ./*7.txt
    chmod 600 ./*3.txt
    touch -d '2020-01-02 03:04:05.123456789' ./*5.txt
)
echo "$files files of 15 to 30 bytes; kernel $(uname -r)," \
     "liburing $(dpkg-query -W -f '${Version}' liburing-dev)"

# Name, size, mtime (to the nanosecond) and mode of each file, sorted.
listing() { (cd "$1" && find . -maxdepth 1 -type f -printf '%f %s %T@ %m\n' | LC_ALL=C sort); }
# All files' contents in name order: with equal sizes, equal streams mean
# equal files. head rather than cat, which maps a buffer for each file: a
# tenth of the time for this many small files.
contents() {
    (cd "$1" && find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort |
        xargs -d '\n' head -q -c 1G --)
}
verify() {
    cmp -s <(listing "$work/quelle") <(listing "$work/ziel") ||
        { echo "names, sizes, mtimes or modes differ after $1" >&2; exit 1; }
    cmp -s <(contents "$work/quelle") <(contents "$work/ziel") ||
        { echo "contents differ after $1" >&2; exit 1; }
}

# One run of a mode into an empty target: its wall and CPU milliseconds in
# $ms and $cpu, the program's report in $work/report.
run() {
    rm -rf "$work/ziel"
    mkdir "$work/ziel"
    sync
    local start end
    start=$(date +%s%N)
    "$program" "$1" "$work/quelle" "$work/ziel" > "$work/report"
    end=$(date +%s%N)
    verify "$1"
    ms=$(( (end - start) / 1000000 ))
    cpu=$(sed -n 's/.* cpu \([0-9]*\) ms.*/\1/p' "$work/report")
}

# Untimed first runs: the source in the page cache, the report of each once.
for mode in plain uring; do
    run "$mode"
    cat "$work/report"
done

plain_ms=() plain_cpu=() uring_ms=() uring_cpu=()
for ((i = 1; i <= runs; i++)); do
    # Which goes first alternates, so that neither always follows the other.
    order="plain uring"
    [ $((i % 2)) -eq 0 ] && order="uring plain"
    for mode in $order; do
        run "$mode"
        if [ "$mode" = plain ]; then
            plain_ms+=("$ms") plain_cpu+=("$cpu")
        else
            uring_ms+=("$ms") uring_cpu+=("$cpu")
        fi
    done
    echo "run $i: plain ${plain_ms[-1]} ms (cpu ${plain_cpu[-1]} ms)," \
         "uring ${uring_ms[-1]} ms (cpu ${uring_cpu[-1]} ms)"
done
plain_m=$(median "${plain_ms[@]}") uring_m=$(median "${uring_ms[@]}")
plain_c=$(median "${plain_cpu[@]}") uring_c=$(median "${uring_cpu[@]}")
echo "medians: plain $plain_m ms (cpu $plain_c ms), uring $uring_m ms (cpu $uring_c ms);" \
     "uring / plain $(ratio "$uring_m" "$plain_m") wall, $(ratio "$uring_c" "$plain_c") cpu"

for mode in plain uring; do
    rm -rf "$work/ziel"
    mkdir "$work/ziel"
    strace -c -f -o "$work/strace" "$program" "$mode" "$work/quelle" "$work/ziel" > /dev/null
    verify "$mode"
    echo "system calls of $mode (strace -c -f):"
    cat "$work/strace"
done

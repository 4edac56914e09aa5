#!/usr/bin/env bash
# CopyTree against cp -r on the same tree: 20,000 small files in nested
# directories plus one large file. The two run alternately; caches are warm and
# dirty pages are flushed (untimed) before every run. Prints every run and the
# median ratio CopyTree / cp (goal: at most 1.10).
# Usage: bench/copytree.sh [build directory (build)] [large file MiB (1024)] [runs (5)]
#        [work directory (a new one under $TMPDIR)]
set -euo pipefail

build=${1:-build}
large_mib=${2:-1024}
runs=${3:-5}
work=${4:-}
bench=$build/bench/bench_copytree
[[ -x $bench ]] || { echo "bench_copytree not found: $bench" >&2; exit 2; }

if [[ -z $work ]]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/copytree.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
src=$work/src

need_kib=$(( (large_mib * 1024 + 20000 * 8) * 3 ))
free_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if (( free_kib < need_kib )); then
    echo "Not enough space in $work: need about $((need_kib / 1024)) MiB, have $((free_kib / 1024)) MiB;" \
         "pass a smaller large file size" >&2
    exit 2
fi

echo "Building the tree in $src: 20 x 10 directories x 100 files, one file of $large_mib MiB"
rm -rf "$src"
for a in $(seq -w 1 20); do
    for b in $(seq -w 1 10); do
        dir=$src/modul$a/teil$b
        mkdir -p "$dir"
        for c in $(seq -w 1 100); do
            printf '%*s' $(( (10#$a * 7919 + 10#$b * 104729 + 10#$c * 1299709) % 8000 + 100 )) '' \
                > "$dir/datei$c.dat"
        done
    done
done
head -c "${large_mib}M" /dev/urandom > "$src/gross.bin"

now() { echo "$EPOCHREALTIME"; }

# Prints the seconds one copy took.
timed() {
    local target=$1; shift
    rm -rf "$target"
    sync
    local start end
    start=$(now)
    "$@" > /dev/null
    end=$(now)
    awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}

ratios=()
for (( i = 1; i <= runs; i++ )); do
    # Alternate who goes first, so that neither always meets the other's writeback.
    if (( i % 2 )); then
        z=$(timed "$work/zw" "$bench" "$src" "$work/zw")
        c=$(timed "$work/cp" cp -r "$src" "$work/cp")
    else
        c=$(timed "$work/cp" cp -r "$src" "$work/cp")
        z=$(timed "$work/zw" "$bench" "$src" "$work/zw")
    fi
    r=$(awk -v z="$z" -v c="$c" 'BEGIN { print z / c }')
    ratios+=("$r")
    printf 'run %d: CopyTree %.3f s, cp -r %.3f s, ratio %.3f\n' "$i" "$z" "$c" "$r"
done

diff -r "$src" "$work/zw" > /dev/null || { echo "copy differs from the source" >&2; exit 1; }
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END {
    print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
printf 'median ratio CopyTree / cp: %.3f (goal: at most 1.10)\n' "$median"

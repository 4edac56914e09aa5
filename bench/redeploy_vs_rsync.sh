#!/usr/bin/env bash
# A deploy into a target that holds an earlier deploy, against rsync -a and
# cp -r, on 20,000 small files in 100 directories and on one 1 GiB file. Runs
# side by side, alternating who goes first; dirty pages are written out
# (untimed) before every timed command. Prints every run and the median ratio
# of each goal:
#   1. deploy over the unchanged tree / rsync -a over it            (<= 0.6)
#   2. the same after 1 % of the source files changed               (<= 0.7)
#   3. deploy into an empty target / cp -r, one pattern entry
#      (<= 0.95) and 20,000 single-file entries                     (<= 1.0)
#   4. deploy over an unchanged 1 GiB file / cp of it afresh        (<= 0.5)
# Installs rsync when it is missing. The copy record goes to a private cache
# directory, so earlier runs of Zielwerk play no part.
# Usage: bench/redeploy_vs_rsync.sh [build-dir] [runs] [large file MiB]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
large_mib=${3:-1024}
cli=$(realpath "$build/bin/zielwerk-cli")
source "$(dirname "$0")/helpers.sh"
install_missing rsync
work=$(mktemp -d "${TMPDIR:-/tmp}/redeploy.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache

source "$(dirname "$0")/sourcetree.sh"
make_source_tree "$work"
mkdir -p "$work/gross"
head -c "${large_mib}M" /dev/urandom > "$work/gross/gross.bin"

# project NAME SOURCE-ENTRY... : a project that deploys into $work/ziel-NAME
project() {
    local name=$1; shift
    printf '[Settings]\r\nFileVersionCheckSourceFile=\r\n[DestDirs]\r\n0=main;%s\r\n[Files]\r\n' \
        "$work/ziel-$name" > "$work/$name.prj"
    local n=0
    for entry in "$@"; do
        printf '%d=%s\r\n' $n "$entry" >> "$work/$name.prj"
        n=$((n + 1))
    done
}
project baum "$work/quelle/*.*;{main};;IncludeSubDirs "
project gross "$work/gross/*.*;{main};;IncludeSubDirs "
entries=()
for ((d = 0; d < dirs; d++)); do
    for ((f = 0; f < per; f++)); do
        entries+=("$work/quelle/d$d/f$f.txt;{main}/d$d")
    done
done
project einzeln "${entries[@]}"

deploy() { "$cli" /P:"$work/$1.prj" /AUTO > /dev/null || { echo "deploy $1 failed" >&2; exit 1; }; }


# One goal: NAME, GOAL, then two functions run alternately: ours and the peer's.
results=()
measure() {
    local name=$1 goal=$2 ours=$3 peer=$4 ratios=() i z p
    for ((i = 1; i <= runs; i++)); do
        if (( i % 2 )); then
            z=$($ours); p=$($peer)
        else
            p=$($peer); z=$($ours)
        fi
        ratios+=("$(ratio "$z" "$p")")
        echo "$name run $i: Zielwerk $z ms, peer $p ms, ratio ${ratios[-1]}"
    done
    results+=("$name: median ratio $(median "${ratios[@]}") (goal $goal)")
}

# 1. Both targets hold the tree already (the first deploy also writes the record).
deploy baum
rsync -a "$work/quelle/" "$work/ziel-rsync/"
unchanged_ours() { timed deploy baum; }
unchanged_peer() { timed rsync -a "$work/quelle/" "$work/ziel-rsync/"; }
measure "1. unchanged tree, deploy / rsync -a" "<= 0.6" unchanged_ours unchanged_peer

# 2. 200 files (1 %) get new contents before each pair of runs.
round=0
change_sources() {
    round=$((round + 1))
    for ((k = 0; k < 200; k++)); do
        printf 'Runde %d, Datei %d\n' $round $k > "$work/quelle/d$((k % dirs))/f$((k / dirs * 7 + round % 7)).txt"
    done
}
changed_ours() { timed deploy baum; }
changed_peer() { timed rsync -a "$work/quelle/" "$work/ziel-rsync/"; }
measure_changed() {
    local ratios=() i z p
    for ((i = 1; i <= runs; i++)); do
        change_sources
        if (( i % 2 )); then z=$(changed_ours); p=$(changed_peer); else p=$(changed_peer); z=$(changed_ours); fi
        ratios+=("$(ratio "$z" "$p")")
        echo "2. 1 % changed run $i: Zielwerk $z ms, rsync -a $p ms, ratio ${ratios[-1]}"
    done
    results+=("2. 1 % of the files changed, deploy / rsync -a: median ratio $(median "${ratios[@]}") (goal <= 0.7)")
}
measure_changed
diff -r "$work/quelle" "$work/ziel-baum" > /dev/null || { echo "target differs from the source" >&2; exit 1; }

# 3. Into an empty target: the targets are removed (untimed) before each run.
empty_ours() { rm -rf "$work/ziel-$1"; timed deploy "$1"; }
empty_peer() { rm -rf "$work/ziel-cp"; timed cp -r "$work/quelle" "$work/ziel-cp"; }
empty_tree() { empty_ours baum; }
empty_single() { empty_ours einzeln; }
measure "3a. empty target, one pattern entry, deploy / cp -r" "<= 0.95" empty_tree empty_peer
measure "3b. empty target, 20,000 single-file entries, deploy / cp -r" "<= 1.0" empty_single empty_peer
[ "$(find "$work/ziel-einzeln" -type f | wc -l)" -eq $((dirs * per)) ] || { echo "files missing" >&2; exit 1; }

# 4. One large file: deployed once, then deployed again unchanged, against cp
# of it into an empty directory.
deploy gross
large_ours() { timed deploy gross; }
large_peer() { rm -rf "$work/ziel-cp"; timed cp -r "$work/gross" "$work/ziel-cp"; }
measure "4. unchanged 1 GiB file, deploy / cp afresh" "<= 0.5" large_ours large_peer

echo
printf '%s\n' "${results[@]}"

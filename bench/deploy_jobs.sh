#!/usr/bin/env bash
# A whole unattended deploy into an empty target with the default number of
# files in flight, with --jobs 1 (one at a time) and cp -r of the same tree,
# 20,000 small files (sourcetree.sh). Two projects: one pattern entry that
# copies the tree, and one entry per file. The three run in turn; every
# figure is the whole process's wall time, and the medians are compared.
# With an earlier zielwerk-cli (one without --jobs), that one runs in turn
# too: --jobs 1 must be no slower.
# Usage: bench/deploy_jobs.sh [build-dir] [runs] [jobs of the default run]
#        [earlier zielwerk-cli]
set -euo pipefail
build=${1:-build}
runs=${2:-7}
jobs=${3:-}
earlier=${4:-}
cli=$(realpath "$build/bin/zielwerk-cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A cache of its own: the records of other runs are no part of this one.
export XDG_CACHE_HOME=$work/cache

source "$(dirname "$0")/sourcetree.sh"
make_source_tree "$work"

write_projects "$work" "$work/ziel"

# Milliseconds of one command; the destination and its copy record are
# removed and dirty pages are written out beforehand (not timed).
timed() {
    rm -rf "$work/ziel" "$XDG_CACHE_HOME"
    sync
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    [ "$(find "$work/ziel" -type f | wc -l)" -eq $((dirs * per)) ] || { echo "files missing" >&2; exit 1; }
    echo $(( (end - start) / 1000000 ))
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

default=()
[ -n "$jobs" ] && default=(--jobs "$jobs")
timed cp -r "$work/quelle" "$work/ziel" > /dev/null # warm the page cache
for project in baum einzeln; do
    cp_runs=() many_runs=() one_runs=() earlier_runs=()
    for ((i = 1; i <= runs; i++)); do
        cp_ms=$(timed cp -r "$work/quelle" "$work/ziel")
        many_ms=$(timed "$cli" /P:"$work/$project.prj" /AUTO "${default[@]}")
        one_ms=$(timed "$cli" /P:"$work/$project.prj" /AUTO --jobs 1)
        cp_runs+=("$cp_ms") many_runs+=("$many_ms") one_runs+=("$one_ms")
        line="$project run $i: default $many_ms ms, --jobs 1 $one_ms ms, cp -r $cp_ms ms"
        if [ -n "$earlier" ]; then
            earlier_ms=$(timed "$earlier" /P:"$work/$project.prj" /AUTO)
            earlier_runs+=("$earlier_ms")
            line+=", earlier $earlier_ms ms"
        fi
        echo "$line"
    done
    cp_m=$(median "${cp_runs[@]}") many_m=$(median "${many_runs[@]}") one_m=$(median "${one_runs[@]}")
    echo "$project medians: default $many_m ms, --jobs 1 $one_m ms, cp -r $cp_m ms;" \
         "default / cp $(ratio "$many_m" "$cp_m"), --jobs 1 / cp $(ratio "$one_m" "$cp_m")," \
         "default / --jobs 1 $(ratio "$many_m" "$one_m")"
    if [ -n "$earlier" ]; then
        earlier_m=$(median "${earlier_runs[@]}")
        echo "$project earlier median $earlier_m ms; --jobs 1 / earlier $(ratio "$one_m" "$earlier_m")"
    fi
done

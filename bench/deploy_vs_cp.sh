#!/usr/bin/env bash
# A whole unattended deploy of 20,000 files (checks, expansion, status lines
# included) against cp -r of the same tree. Two projects: one pattern entry
# that copies the tree, and one entry per file. Prints each run and the
# median ratio deploy / cp (goals: the tree <= 0.95, the entries <= 1.0).
# Usage: bench/deploy_vs_cp.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
cli=$(realpath "$build/bin/zielwerk-cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A cache of its own: the records of other runs are no part of this one.
export XDG_CACHE_HOME=$work/cache

source "$(dirname "$0")/sourcetree.sh"
make_source_tree "$work"

write_projects "$work" "$work/ziel"

source "$(dirname "$0")/helpers.sh"
# Milliseconds of one command into a destination removed beforehand (not timed).
timed_afresh() {
    rm -rf "$work/ziel"
    timed "$@"
}

timed_afresh cp -r "$work/quelle" "$work/ziel" > /dev/null # warm the page cache
declare -A goal=([baum]=0.95 [einzeln]=1.0)
for project in baum einzeln; do
    ratios=()
    for ((i = 1; i <= runs; i++)); do
        cp_ms=$(timed_afresh cp -r "$work/quelle" "$work/ziel")
        deploy_ms=$(timed_afresh "$cli" /P:"$work/$project.prj" /AUTO)
        [ "$(find "$work/ziel" -type f | wc -l)" -eq $((dirs * per)) ] || { echo "files missing" >&2; exit 1; }
        ratio=$(ratio "$deploy_ms" "$cp_ms")
        ratios+=("$ratio")
        echo "$project run $i: deploy $deploy_ms ms, cp -r $cp_ms ms, ratio $ratio"
    done
    echo "$project median ratio: $(median "${ratios[@]}") (goal <= ${goal[$project]})"
done

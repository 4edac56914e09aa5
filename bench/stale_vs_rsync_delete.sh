#!/usr/bin/env bash
# A redeploy of an unchanged 20,000-file tree with RemoveStaleFiles on (the
# manifest read, every target looked at, the manifest written anew) against
# rsync -a --delete over the same tree, side by side, alternating who goes
# first; dirty pages are written out (untimed) before every timed command.
# Goal: median ratio deploy / rsync -a --delete <= 1.0. Installs rsync when it
# is missing. Record and manifest go to private cache and state directories.
# Usage: bench/stale_vs_rsync_delete.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
cli=$(realpath "$build/bin/zielwerk-cli")
source "$(dirname "$0")/helpers.sh"
install_missing rsync
work=$(mktemp -d "${TMPDIR:-/tmp}/stale.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state

source "$(dirname "$0")/sourcetree.sh"
make_source_tree "$work"
printf '[Settings]\r\nFileVersionCheckSourceFile=\r\nRemoveStaleFiles=1\r\n[DestDirs]\r\n0=main;%s\r\n[Files]\r\n0=%s\r\n' \
    "$work/ziel" "$work/quelle/*.*;{main};;IncludeSubDirs " > "$work/baum.prj"

deploy() { "$cli" /P:"$work/baum.prj" /AUTO > /dev/null || { echo "deploy failed" >&2; exit 1; }; }

deploy
rsync -a --delete "$work/quelle/" "$work/ziel-rsync/"
ratios=()
for ((i = 1; i <= runs; i++)); do
    if (( i % 2 )); then
        z=$(timed deploy); p=$(timed rsync -a --delete "$work/quelle/" "$work/ziel-rsync/")
    else
        p=$(timed rsync -a --delete "$work/quelle/" "$work/ziel-rsync/"); z=$(timed deploy)
    fi
    ratios+=("$(ratio "$z" "$p")")
    echo "run $i: Zielwerk $z ms, rsync -a --delete $p ms, ratio ${ratios[-1]}"
done
ls "$work/state/zielwerk/manifests/"* > /dev/null || { echo "no manifest written" >&2; exit 1; }
diff -r "$work/quelle" "$work/ziel" > /dev/null || { echo "target differs from the source" >&2; exit 1; }
echo
echo "unchanged tree with RemoveStaleFiles, deploy / rsync -a --delete: median ratio $(median "${ratios[@]}") (goal <= 1.0)"

#!/usr/bin/env bash
# A whole unattended deploy onto a slow file system, the stand-in for a
# network share: slowfs (bench/slowfs.cpp, FUSE) mirrors an empty directory
# and spends 1 ms on every request of the kernel. With the default number of
# files in flight, with --jobs 1 and cp -r of the same tree, in turn; every
# figure is the whole process's wall time, and the medians are compared
# (goal: the default at least 4 times as fast as --jobs 1 and as cp -r). Two
# projects: one pattern entry that copies the tree, and one entry per file.
# As every request costs a round trip, the tree is smaller than the other
# deploy benchmarks': files (default 2,000) in directories of 200. Installs
# FUSE, its headers, g++ and pkg-config when missing. The copy record goes to
# a private cache directory.
# Usage: bench/deploy_slowfs.sh [build-dir] [runs] [files]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
files=${3:-2000}
cli=$(realpath "$build/bin/zielwerk-cli")
source "$(dirname "$0")/helpers.sh"

install_packages fuse3 libfuse3-dev pkg-config g++

work=$(mktemp -d "${TMPDIR:-/tmp}/slowfs.XXXXXX")
mnt=$work/mnt
# Unmounted before the directory goes, so that rm never walks the mount; a
# mount still busy is detached all the same.
trap 'fusermount3 -u "$mnt" 2> /dev/null || fusermount3 -uz "$mnt" 2> /dev/null; rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache

g++ -O2 -o "$work/slowfs" "$(dirname "$0")/slowfs.cpp" $(pkg-config --cflags --libs fuse3)
mkdir -p "$work/back" "$mnt"
# Returns once the file system is mounted; it serves in the background.
"$work/slowfs" "$work/back" "$mnt"

source "$(dirname "$0")/sourcetree.sh"
dirs=$(( files / per > 0 ? files / per : 1 ))
make_source_tree "$work"
echo "$((dirs * per)) files in $dirs directories, 1 ms per request to the target's file system"

write_projects "$work" "$mnt/ziel"

# Milliseconds of one command into an empty target. The target is removed
# in the backing directory (through the mount every removal would cost its
# round trips too); the mount then finds it gone.
timed_afresh() {
    rm -rf "$work/back/ziel"
    local ms
    ms=$(timed "$@")
    [ "$(find "$work/back/ziel" -type f | wc -l)" -eq $((dirs * per)) ] ||
        { echo "files missing after $*" >&2; exit 1; }
    echo "$ms"
}

for project in baum einzeln; do
    cp_runs=() many_runs=() one_runs=()
    for ((i = 1; i <= runs; i++)); do
        cp_ms=$(timed_afresh cp -r "$work/quelle" "$mnt/ziel")
        many_ms=$(timed_afresh "$cli" /P:"$work/$project.prj" /AUTO)
        one_ms=$(timed_afresh "$cli" /P:"$work/$project.prj" /AUTO --jobs 1)
        cp_runs+=("$cp_ms") many_runs+=("$many_ms") one_runs+=("$one_ms")
        echo "$project run $i: default $many_ms ms, --jobs 1 $one_ms ms, cp -r $cp_ms ms"
    done
    cp_m=$(median "${cp_runs[@]}") many_m=$(median "${many_runs[@]}") one_m=$(median "${one_runs[@]}")
    echo "$project medians: default $many_m ms, --jobs 1 $one_m ms, cp -r $cp_m ms;" \
         "--jobs 1 / default $(ratio "$one_m" "$many_m"), cp -r / default $(ratio "$cp_m" "$many_m")" \
         "(goal >= 4)"
done

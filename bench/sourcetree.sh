# Sourced by the deploy benchmarks: the tree they copy, 20,000 small files in
# 100 directories of 200 ($dirs and $per), written below $1/quelle.
dirs=100
per=200
make_source_tree() {
    local d f
    for ((d = 0; d < dirs; d++)); do
        mkdir -p "$1/quelle/d$d"
        for ((f = 0; f < per; f++)); do
            printf 'Datei %d in %d\n' "$f" "$d" > "$1/quelle/d$d/f$f.txt"
        done
    done
}

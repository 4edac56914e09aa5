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

# Two projects below $1 that deploy that tree into $2: baum.prj, one pattern
# entry that copies the tree, and einzeln.prj, one entry per file.
write_projects() {
    local head='[Settings]\r\nFileVersionCheckSourceFile=\r\n[DestDirs]\r\n0=main;%s\r\n[Files]\r\n'
    local d f n=0
    printf "$head" "$2" > "$1/baum.prj"
    printf '0=%s/*.*;{main};;IncludeSubDirs \r\n' "$1/quelle" >> "$1/baum.prj"
    printf "$head" "$2" > "$1/einzeln.prj"
    for ((d = 0; d < dirs; d++)); do
        for ((f = 0; f < per; f++)); do
            printf '%d=%s/d%d/f%d.txt;{main}/d%d\r\n' $n "$1/quelle" $d $f $d
            n=$((n + 1))
        done
    done >> "$1/einzeln.prj"
}

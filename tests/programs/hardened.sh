# Sourced by the tests of installed programs: hardened [--nofortify] FILE...
# fails unless hardening-check (devscripts) finds each program PIE, with the
# stack protector, fortified functions (unless --nofortify: the sanitizers'
# build has none), RELRO and bind-now. Control-flow protection is not asked
# for: Debian 12's toolchain builds without it.
hardened() {
    local options=(--nocfprotection) report
    if [ "$1" = --nofortify ]; then
        options+=(--nofortify)
        shift
    fi
    for program in "$@"; do
        report=$(hardening-check "${options[@]}" "$program") || {
            echo "not hardened: $report" >&2
            return 1
        }
    done
}

# What every package check shares. CTest sets (tests/package/CMakeLists.txt):
#   GAUSSCO1_RELEASE_DIR  the folder tools/release filled
#   GAUSSCO1_BUILD        the release build, whose program the packaged ones match
#   GAUSSCO1_SOURCE       the source tree
#   GAUSSCO1_VERSION      the project's version
set -euo pipefail
release=${GAUSSCO1_RELEASE_DIR:?}
build=${GAUSSCO1_BUILD:?}
source_dir=${GAUSSCO1_SOURCE:?}
version=${GAUSSCO1_VERSION:?}
source "$source_dir/tools/test-systems.bash"

failures=0
# fail <message>: says what is wrong; the check goes on and fails at its end.
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
finish() {
    [ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
    echo "passed"
}
# artefact <name>: its path in the release folder; missing, the check ends.
artefact() {
    [ -f "$release/$1" ] || { echo "FAILED: no $1 in $release (tools/release makes it)"; exit 1; }
    echo "$release/$1"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# same_run <name> <program A> <program B> <args...>: both programs (each a
# command of one word or more) run in $work/<name>.a and .b on copies of
# $work/systems, standard input from the file $input (default none); their
# standard output, standard error (less the lines that match the regular
# expression $vary, if set), status and every file they write there must be
# the same bytes.
same_run() {
    local name=$1 a=$2 b=$3
    shift 3
    local side status
    for side in a b; do
        rm -rf "$work/$name.$side"
        cp -r "$work/systems" "$work/$name.$side"
        local program=$a
        [ "$side" = b ] && program=$b
        status=0
        (cd "$work/$name.$side" && $program "$@" >stdout 2>stderr <"${input:-/dev/null}") || status=$?
        echo "$status" >"$work/$name.$side/status"
        if [ -n "${vary:-}" ]; then
            grep -Ev -- "$vary" "$work/$name.$side/stderr" >"$work/$name.$side/stderr.kept" || true
            mv "$work/$name.$side/stderr.kept" "$work/$name.$side/stderr"
        fi
    done
    if ! diff -r "$work/$name.a" "$work/$name.b" >"$work/$name.diff"; then
        fail "$name: $b differs from $a"
        head -20 "$work/$name.diff"
    fi
}

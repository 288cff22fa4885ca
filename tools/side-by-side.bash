# Sourced by the checks that run several commands at once, each printed
# whole once all are done, so that their lines do not mix:
#
#   beside LOG COMMAND [ARG...]   starts COMMAND (a program, or a function of
#                                 the script) without input, its output in
#                                 LOG, once fewer than $beside_limit (if set)
#                                 are running
#   beside_done                   waits for all, prints their logs in the
#                                 order they started, sets beside_failures
#                                 to how many failed and fails if any did
#
# Each status is kept in LOG.status: `wait -n`, which keeps the limit, takes
# the status of whichever command it waits for.
beside_logs=()

beside() {
    local log=$1
    shift
    while [ -n "${beside_limit:-}" ] && [ "$(jobs -rp | wc -l)" -ge "$beside_limit" ]; do
        wait -n || true
    done
    {
        local status=0
        "$@" || status=$?
        echo "$status" >"$log.status"
    } >"$log" 2>&1 </dev/null &
    beside_logs+=("$log")
}

beside_done() {
    local log
    wait
    beside_failures=0
    for log in "${beside_logs[@]}"; do
        cat "$log"
        [ "$(cat "$log.status" 2>/dev/null)" = 0 ] || beside_failures=$((beside_failures + 1))
    done
    beside_logs=()
    [ "$beside_failures" -eq 0 ]
}

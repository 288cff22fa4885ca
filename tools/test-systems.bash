# The table of systems that two builds of the program are compared on
# (tools/check-aarch64, the package checks in tests/package): the README's
# system, columns without a usable pivot (inf and nan in the solution),
# subnormal and huge entries, an ill-conditioned Hilbert matrix, random
# systems read back exactly and from three digits.
#
#   source tools/test-systems.bash
#   write_test_systems DIR GENERATE_SYSTEM    DIR/<name>.txt, one file a system
write_test_systems() {
    local dir=$1 generate=$2
    printf '2\n2 1 3\n1 3 5\n' >"$dir/readme.txt"
    printf '3\n0 1e-7 0 2e-7\n0 0 1e-7 4e-7\n1e-7 0 0 -0.5e-7\n' >"$dir/small_pivots.txt"
    printf '2\n0 0 1\n0 0 1\n' >"$dir/zero.txt"
    printf '2\n1e-310 2e-320 4.9e-324\n3e-308 1e-300 1\n' >"$dir/subnormal.txt"
    printf '3\n1e308 -1e308 1 1e308\n1 1e-308 2 3\n-1e300 1 1e300 1.5\n' >"$dir/huge.txt"
    awk 'BEGIN { n = 12; print n; for (i = 1; i <= n; i++) { line = ""; for (j = 1; j <= n; j++) line = line sprintf("%.17g ", 1 / (i + j - 1)); print line 1 } }' \
        >"$dir/hilbert.txt"
    "$generate" 50 7 >"$dir/random50.txt"
    "$generate" 200 11 3 >"$dir/random200.txt"
    "$generate" 1000 5 >"$dir/random1000.txt"
}

# The Windows checks' Wine: a fresh prefix of the check's own in $work, and
# the suite that compares gaussco1.exe with the Linux build
# (tests/windows_program_test.cpp) run against a given .exe.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wine" ] || { echo "FAILED: no $wine (tools/install-deps)"; exit 1; }
export WINEPREFIX=$work/wine WINEDEBUG=-all
# The prefix's Documents and Desktop are links to $HOME: a home of the check's own.
export HOME=$work/home
mkdir -p "$HOME"
# No menu entries on this machine's desktop for the Start-menu entries made.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$wine" wineboot.exe -i </dev/null >/dev/null 2>&1
"$wineserver" -w

# windows_suite <exe>: the Linux build's bits for a table of systems, and
# the menu in the console (tmux), from the .exe. On a loaded machine Wine now
# and then fails a console case for want of time (as tools/check-windows
# knows): a failed suite is run once more, said so, and only a second
# failure fails the check.
windows_suite() {
    local run
    for run in first second; do
        GAUSSCO1_WINDOWS_PROGRAM=$1 GAUSSCO1_WINDOWS_RUN_UNDER="env WINEPREFIX=$WINEPREFIX WINEDEBUG=-all $wine" \
            "$build/tests/windows_program_test" --gtest_brief=1 --gtest_filter='Systems/SameBits.*:WindowsConsole.*' \
            && return 0
        [ "$run" = first ] && echo "-- $1 under Wine: the suite failed; run once more"
    done
    fail "$1 under Wine: the suite failed twice"
}

# windows_texts <folder>: the texts a Windows user opens there are UTF-8
# with a byte order mark and CR LF line ends.
windows_texts() {
    local text
    for text in README.txt gaussco1.txt LICENSE.txt; do
        [ "$(head -c 3 "$1/$text" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$text has no byte order mark"
        if grep -q $'[^\r]$' <(tail -c +4 "$1/$text"); then
            fail "$text has a line not ended by CR LF"
        fi
    done
    grep -q "gaussco1 $version" "$1/gaussco1.txt" || fail "the manual's text does not name version $version"
    grep -q "ОПИСАНИЕ" "$1/gaussco1.txt" || fail "the manual's text lacks its sections"
}

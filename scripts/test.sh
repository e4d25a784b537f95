#!/usr/bin/env bash
# Builds everything and runs every test: the portable core natively (ASan, UBSan), then the
# Windows build through Wine: portable tests, Win32 tests and end-to-end tests of velmorant.scr,
# and the static checks. The x86_64 build is compiled too.
#
# The Windows build and its tests are the longest chain, so they go first and everything else runs
# beside them: the native build and its tests (a minute of them is the fuzzer) and the test desktops'
# setting up while the Windows build compiles, the x86_64 build while the Windows tests run. Each
# build uses VELMORANT_BUILD_JOBS compilers (default: the machine's processors).
set -euo pipefail
velmorant_root=$(cd "$(dirname "$0")/.." && pwd)
cd "$velmorant_root"

bash scripts/bootstrap.sh

jobs=${VELMORANT_BUILD_JOBS:-$(nproc)}
results="$velmorant_root/build/test-results"
rm -rf "$results"
mkdir -p "$results"

# Elapsed seconds of each stage, for build/test-results/stages.txt.
stage() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    echo "$name $((SECONDS - start)) s (status $status)" >>"$results/stages.txt"
    return $status
}

cmake --preset native >/dev/null
cmake --preset mingw-i686 >/dev/null
# The 64-bit build of the same sources is compiled, so that it stays buildable.
cmake --preset mingw-x86_64 >/dev/null

# The native side, from build to tests, with its output in a file of its own (shown at the end).
native_side() {
    stage native-build cmake --build --preset native --parallel "$jobs" &&
        stage native-tests ctest --preset native --output-junit "$results/native.xml"
}
native_side >"$results/native.log" 2>&1 &
native_pid=$!

stage mingw-i686-build cmake --build --preset mingw-i686 --parallel "$jobs" &
windows_build_pid=$!

# The Windows tests run side by side on VELMORANT_DESKTOPS desktops (default: half the
# processors, at least one), each running one test at a time; the portable tests and the static
# checks run beside them. The desktops are set up while the build compiles.
stage wine-session source scripts/wine-session.sh
trap velmorant_end_session EXIT
echo "test.sh: the Windows tests run on $velmorant_desktop_number desktops" >&2

status=0
wait "$windows_build_pid" || status=1
if ((status == 0)); then
    stage mingw-x86_64-build cmake --build --preset mingw-x86_64 --parallel "$jobs" >"$results/mingw-x86_64.log" 2>&1 &
    x86_64_pid=$!
    stage mingw-i686-tests ctest --preset mingw-i686 --parallel $((velmorant_desktop_number + 4)) \
        --output-junit "$results/mingw-i686.xml" || status=1
    if ! wait "$x86_64_pid"; then
        cat "$results/mingw-x86_64.log"
        echo "test.sh: the x86_64 build failed" >&2
        status=1
    fi
fi

wait "$native_pid" || status=1
cat "$results/native.log"
echo "test.sh: stage times (seconds from the start of each): $(tr '\n' ';' <"$results/stages.txt")" >&2

python3 scripts/test_summary.py "$results/native.xml" "$results/mingw-i686.xml"
exit $status

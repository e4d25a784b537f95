#!/usr/bin/env bash
# Builds everything and runs every test: the portable core natively (ASan, UBSan), then the
# Windows build through Wine: portable tests, Win32 tests and end-to-end tests of velmorant.scr.
# The x86_64 build is compiled too.
set -euo pipefail
velmorant_root=$(cd "$(dirname "$0")/.." && pwd)
cd "$velmorant_root"

bash scripts/bootstrap.sh

cmake --preset native >/dev/null
cmake --build --preset native
cmake --preset mingw-i686 >/dev/null
cmake --build --preset mingw-i686
# The 64-bit build of the same sources is compiled, so that it stays buildable.
cmake --preset mingw-x86_64 >/dev/null
cmake --build --preset mingw-x86_64

results="$velmorant_root/build/test-results"
rm -rf "$results"
mkdir -p "$results"

status=0
ctest --preset native --output-junit "$results/native.xml" || status=1

# The Windows tests run side by side on VELMORANT_DESKTOPS desktops (default: half the
# processors, at least one), each running one test at a time; the portable tests run beside them.
source scripts/wine-session.sh
trap velmorant_end_session EXIT
echo "test.sh: the Windows tests run on $velmorant_desktop_number desktops" >&2
ctest --preset mingw-i686 --parallel $((velmorant_desktop_number + 4)) --output-junit "$results/mingw-i686.xml" ||
    status=1

python3 scripts/test_summary.py "$results/native.xml" "$results/mingw-i686.xml"
exit $status

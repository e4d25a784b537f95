#!/usr/bin/env bash
# Runs a command on the desktop that CTest gave the test: "on-desktop.sh wine win32_tests.exe ...".
# CTest names the desktop in CTEST_RESOURCE_GROUP_0_DESKTOP ("id:d3,slots:1"); its display and
# Wine prefix come from the list that scripts/wine-session.sh wrote (build/desktops/d3/env). With
# no desktop given (CTest run without the desktops file, or listing the tests) the command runs
# with the DISPLAY and WINEPREFIX it was started with.
set -euo pipefail

if [[ -n "${CTEST_RESOURCE_GROUP_0_DESKTOP:-}" ]]; then
    id=${CTEST_RESOURCE_GROUP_0_DESKTOP#id:}
    id=${id%%,*}
    desktops=${VELMORANT_DESKTOPS_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build/desktops}
    env_file=$desktops/$id/env
    if [[ ! -f "$env_file" ]]; then
        echo "on-desktop: no desktop '$id' in $desktops: source scripts/wine-session.sh first" >&2
        exit 1
    fi
    DISPLAY=$(sed -n 's/^DISPLAY=//p' "$env_file")
    WINEPREFIX=$(sed -n 's/^WINEPREFIX=//p' "$env_file")
    export DISPLAY WINEPREFIX VELMORANT_DESKTOP=$id
fi
exec "$@"

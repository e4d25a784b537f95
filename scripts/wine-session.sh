# Sourced by the scripts that run Windows programs: makes sure there is an X display (its own Xvfb
# when none is set), a Wine prefix made for this run, and one wineserver for the whole run.
#   VELMORANT_PREFIX   where the prefix goes (default: build/wine-prefix); made afresh each time
#   VELMORANT_KEEP_PREFIX=1 keeps an existing prefix (faster when running the program by hand)

velmorant_root=${velmorant_root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs in a fresh prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win32
export WINEPREFIX=${VELMORANT_PREFIX:-$velmorant_root/build/wine-prefix}

velmorant_started_xvfb=""
if [[ -z "${DISPLAY:-}" ]]; then
    for n in $(seq 90 140); do
        if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
            # -noreset: the pointer must stay where the tests put it between clients.
            Xvfb ":$n" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
            velmorant_started_xvfb=$!
            export DISPLAY=":$n"
            for _ in $(seq 50); do
                xdpyinfo >/dev/null 2>&1 && break
                sleep 0.1
            done
            break
        fi
    done
fi

if [[ "${VELMORANT_KEEP_PREFIX:-0}" != 1 || ! -f "$WINEPREFIX/system.reg" ]]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    # A crash fails at once instead of waiting in the debugger's dialog; windows go the moment
    # they are destroyed, without a window manager's delay.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
fi
# One server for the whole run: started now, ended by velmorant_end_session. A first process
# starts Wine's own background processes here, with their output going nowhere: started later
# by a test, they would hold the test's output pipe open and it would never see its end.
wineserver -p >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

velmorant_end_session() {
    wineserver -k >/dev/null 2>&1 || true
    if [[ -n "$velmorant_started_xvfb" ]]; then
        kill "$velmorant_started_xvfb" 2>/dev/null || true
    fi
}

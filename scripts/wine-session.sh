# Sourced by the scripts that run Windows programs. Every Wine prefix is a copy of one template
# prefix, made once per Wine version under build/wine-template/ (wineboot, no crash dialog,
# unmanaged windows) and exported as VELMORANT_TEMPLATE_PREFIX: initialised and idle, for anything
# that needs a prefix of its own to copy with scripts/clone-prefix.sh.
#
# Test desktops (the default): VELMORANT_DESKTOPS desktops side by side (default: half the
# processors, at least 1), each with its own Xvfb display, its own fresh copy of the template and
# its own wineserver, kept up until velmorant_end_session. build/desktops/resources.json lists
# them for CTest (the mingw-i686 test preset reads it), which hands one to each Windows test;
# scripts/on-desktop.sh then puts the test on it. This shell gets desktop d0's DISPLAY and
# WINEPREFIX, for programs run by hand and for CTest's listing of the tests.
#
# One lasting prefix (VELMORANT_KEEP_PREFIX=1, used by scripts/run.sh): VELMORANT_PREFIX (default
# build/wine-prefix), copied from the template when it does not exist yet, on $DISPLAY or, when
# none is set, an Xvfb of its own.

velmorant_root=${velmorant_root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs in a fresh prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win32
export VELMORANT_DESKTOPS_DIR=$velmorant_root/build/desktops

# How many desktops: VELMORANT_DESKTOPS, or half the processors, at least one.
velmorant_desktop_count() {
    local count=${VELMORANT_DESKTOPS:-$(($(nproc) / 2))}
    if ! [[ "$count" =~ ^[0-9]+$ ]]; then
        echo "wine-session: VELMORANT_DESKTOPS must be a number, not '$count'" >&2
        return 1
    fi
    echo $((count < 1 ? 1 : count))
}

# Starts an Xvfb on a free display number; sets velmorant_xvfb_display and velmorant_xvfb_pid.
# Other people on the machine run X servers too: a number with a lock file or a socket is taken,
# and a number is ours only once its lock file names our process and the server answers there.
# When another server wins the number first, ours exits and the next number is tried.
velmorant_start_xvfb() {
    local n pid _
    for n in $(seq 90 400); do
        if [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; then
            continue
        fi
        # -noreset: the pointer must stay where the tests put it between clients.
        Xvfb ":$n" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 200); do
            kill -0 "$pid" 2>/dev/null || break
            if [[ "$(tr -d ' \n' 2>/dev/null </tmp/.X$n-lock)" == "$pid" ]] &&
                xdpyinfo -display ":$n" >/dev/null 2>&1; then
                velmorant_xvfb_display=":$n"
                velmorant_xvfb_pid=$pid
                return 0
            fi
            sleep 0.05
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    echo "wine-session: found no free X display" >&2
    return 1
}

# Ends the wineserver of a prefix and waits until it has written its registry files.
velmorant_stop_wineserver() {
    WINEPREFIX=$1 wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$1 wineserver -w >/dev/null 2>&1 || true
}

# Starts a prefix's wineserver for good (until it is killed) and a first process, which starts
# Wine's own background processes now, with their output going nowhere: started later by a test,
# they would hold the test's output pipe open and it would never see its end.
velmorant_start_wineserver() {
    WINEPREFIX=$1 wineserver -p >/dev/null 2>&1 || true
    WINEPREFIX=$1 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# Makes the template prefix when this Wine version has none yet; sets VELMORANT_TEMPLATE_PREFIX.
velmorant_template_prefix() {
    local version dir fonts
    # A prefix lists the fonts it found when it was made, so Wine's own fonts (fonts-wine: Tahoma,
    # which "MS Shell Dlg" maps to) are part of the template's name: installed later, they make a new one.
    fonts=$(dpkg-query -W -f='${Version}' fonts-wine 2>/dev/null || true)
    version=$(tr -cs 'A-Za-z0-9.-' '_' <<<"$(wine --version 2>/dev/null)-fonts-${fonts:-none}")
    # The number at the end changes whenever the settings below change.
    dir=$velmorant_root/build/wine-template/$version-4
    if [[ ! -f "$dir/.velmorant-ready" ]]; then
        velmorant_stop_wineserver "$dir"
        rm -rf "$dir"
        mkdir -p "$(dirname "$dir")"
        (
            export WINEPREFIX=$dir
            wineboot -i >/dev/null 2>&1
            wineserver -w
            # Wine's own fonts where Windows keeps its fonts: this Wine does not look for them in
            # its data folder, and without Tahoma the dialog font falls to whatever face the machine has.
            # Its Tahoma Bold is left out: that file has the regular outlines (only its small bitmaps are
            # bold), so above 16 pixels a bold caption would look normal; without it Wine draws the bold
            # from Tahoma itself, emboldened, as heavy as Windows' Tahoma Bold at every size.
            if [[ -d /usr/share/wine/fonts ]]; then
                find /usr/share/wine/fonts -maxdepth 1 -type f ! -name tahomabd.ttf \
                    -exec cp -t "$dir/drive_c/windows/Fonts/" {} +
            fi
            # A crash fails at once instead of waiting in the debugger's dialog; windows go the
            # moment they are destroyed, without a window manager's delay.
            wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
            wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
            # Idle from here on: the registry is on disk and no server runs on it.
            wineserver -w
        ) || {
            echo "wine-session: could not make the template prefix $dir" >&2
            return 1
        }
        touch "$dir/.velmorant-ready"
    fi
    export VELMORANT_TEMPLATE_PREFIX=$dir
}

# Ends what a session (this one, or one that was killed) left in build/desktops.
velmorant_stop_desktops() {
    local env prefix pid
    for env in "$VELMORANT_DESKTOPS_DIR"/d*/env; do
        [[ -f "$env" ]] || continue
        prefix=$(sed -n 's/^WINEPREFIX=//p' "$env")
        pid=$(sed -n 's/^XVFB_PID=//p' "$env")
        [[ -n "$prefix" ]] && { WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; }
        # Only the Xvfb this session started, not a process that has since taken its number.
        if [[ -n "$pid" && "$(cat "/proc/$pid/comm" 2>/dev/null)" == Xvfb ]]; then
            kill "$pid" 2>/dev/null || true
        fi
    done
    for env in "$VELMORANT_DESKTOPS_DIR"/d*/env; do
        [[ -f "$env" ]] || continue
        prefix=$(sed -n 's/^WINEPREFIX=//p' "$env")
        [[ -n "$prefix" ]] && { WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true; }
    done
    return 0
}

velmorant_start_desktops() {
    local count=$1 i dir pids=() pid failed=0
    velmorant_stop_desktops
    rm -rf "$VELMORANT_DESKTOPS_DIR"
    mkdir -p "$VELMORANT_DESKTOPS_DIR"
    for ((i = 0; i < count; i++)); do
        velmorant_start_xvfb || return 1
        dir=$VELMORANT_DESKTOPS_DIR/d$i
        mkdir -p "$dir"
        printf '%s\n' "DISPLAY=$velmorant_xvfb_display" "WINEPREFIX=$dir/prefix" "XVFB_PID=$velmorant_xvfb_pid" \
            >"$dir/env"
    done
    export DISPLAY=$(sed -n 's/^DISPLAY=//p' "$VELMORANT_DESKTOPS_DIR/d0/env")
    export WINEPREFIX=$VELMORANT_DESKTOPS_DIR/d0/prefix
    velmorant_template_prefix || return 1
    for ((i = 0; i < count; i++)); do
        dir=$VELMORANT_DESKTOPS_DIR/d$i
        (
            export DISPLAY=$(sed -n 's/^DISPLAY=//p' "$dir/env")
            bash "$velmorant_root/scripts/clone-prefix.sh" "$VELMORANT_TEMPLATE_PREFIX" "$dir/prefix"
            velmorant_start_wineserver "$dir/prefix"
        ) &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    if ((failed)); then
        echo "wine-session: could not set up the desktops" >&2
        return 1
    fi
    # CTest's list of the desktops (its resources): one slot each, so that each runs one test at a time.
    {
        printf '{\n  "version": {"major": 1, "minor": 0},\n  "local": [{\n    "desktop": [\n'
        for ((i = 0; i < count; i++)); do
            printf '      {"id": "d%d", "slots": 1}%s\n' "$i" "$( ((i + 1 < count)) && echo ,)"
        done
        printf '    ]\n  }]\n}\n'
    } >"$VELMORANT_DESKTOPS_DIR/resources.json"
}

velmorant_started_xvfb=""
if [[ "${VELMORANT_KEEP_PREFIX:-0}" == 1 ]]; then
    export WINEPREFIX=${VELMORANT_PREFIX:-$velmorant_root/build/wine-prefix}
    if [[ -z "${DISPLAY:-}" ]]; then
        velmorant_start_xvfb && velmorant_started_xvfb=$velmorant_xvfb_pid && export DISPLAY=$velmorant_xvfb_display
    fi
    if velmorant_template_prefix && [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        velmorant_stop_wineserver "$WINEPREFIX"
        bash "$velmorant_root/scripts/clone-prefix.sh" "$VELMORANT_TEMPLATE_PREFIX" "$WINEPREFIX"
    fi
    velmorant_start_wineserver "$WINEPREFIX"
else
    velmorant_desktop_number=$(velmorant_desktop_count) && velmorant_start_desktops "$velmorant_desktop_number"
fi

velmorant_end_session() {
    if [[ "${VELMORANT_KEEP_PREFIX:-0}" == 1 ]]; then
        wineserver -k >/dev/null 2>&1 || true
    else
        velmorant_stop_desktops
    fi
    if [[ -n "$velmorant_started_xvfb" ]]; then
        kill "$velmorant_started_xvfb" 2>/dev/null || true
    fi
}

#!/usr/bin/env bash
# Makes a fast copy of an idle Wine prefix: scripts/clone-prefix.sh SRC DST (DST is replaced).
# The large DLL folders, which nothing writes to, are hard links to SRC's files; the registry
# files, the user folders and everything else are real copies, so DST's registry and files are
# its own. SRC must be idle (no wineserver running on it), or its registry files may be half written.
set -euo pipefail

if (($# != 2)); then
    echo "usage: $0 SRC DST" >&2
    exit 2
fi
src=$(cd "$1" && pwd)
dst=$2
if [[ ! -f "$src/system.reg" || ! -f "$src/user.reg" ]]; then
    echo "clone-prefix: $src is not a Wine prefix" >&2
    exit 1
fi

# Folders of the prefix that only Wine's installer writes; shared by hard links.
linked=(drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs drive_c/windows/Microsoft.NET
    drive_c/windows/mono drive_c/windows/globalization drive_c/windows/Fonts)

rm -rf "$dst"
mkdir -p "$dst"
excludes=()
for dir in "${linked[@]}"; do
    excludes+=("--exclude=./$dir")
done
# Real copies of everything else (symbolic links such as dosdevices/c: stay links).
tar -C "$src" --anchored "${excludes[@]}" -cf - . | tar -C "$dst" -xpf -
for dir in "${linked[@]}"; do
    if [[ -d "$src/$dir" ]]; then
        cp -al "$src/$dir" "$dst/$dir"
    fi
done

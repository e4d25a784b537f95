"""Runs clang-tidy or cppcheck over the program's sources of one build (the files under src/ in the
build's compile_commands.json); exits non-zero on any finding.

usage: run_lint.py clang-tidy|cppcheck BUILD_DIR SOURCE_DIR [--windows]

Without --windows the build is the native one, which holds only the portable core. With --windows
the build is the mingw-w64 one and the files are those that include <windows.h> (directly or through
a header of src/): clang-tidy parses them for the build's MinGW target with the cross compiler's own
header folders (its C++ library and the MinGW headers), cppcheck with its windows library."""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

tool, build_dir, source_dir = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
windows = "--windows" in sys.argv[4:]
with open(os.path.join(build_dir, "compile_commands.json")) as f:
    entries = json.load(f)
src = os.path.join(source_dir, "src")
by_file = {os.path.abspath(e["file"]): e for e in entries if os.path.abspath(e["file"]).startswith(src + os.sep)}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def includes_windows(path, seen):
    """Whether the file includes <windows.h>, itself or through a header of src/."""
    if path in seen:
        return False
    seen.add(path)
    try:
        text = open(path, encoding="utf-8").read()
    except OSError:
        return False
    for kind, name in INCLUDE.findall(text):
        if kind == "<" and name.lower() == "windows.h":
            return True
        if kind == '"':
            for base in (src, os.path.dirname(path)):
                header = os.path.join(base, name)
                if os.path.isfile(header) and includes_windows(header, seen):
                    return True
    return False


files = sorted(by_file)
if windows:
    files = [f for f in files if includes_windows(f, set())]
if not files:
    print("no sources found", file=sys.stderr)
    sys.exit(1)


def compiler_of(entry):
    command = entry.get("arguments") or shlex.split(entry["command"])
    return command[0]


def system_folders(compiler):
    """The cross compiler's own #include <...> folders (its C++ library and the MinGW headers)."""
    result = subprocess.run([compiler, "-xc++", "-std=c++20", "-E", "-v", "-"], input="", capture_output=True,
                            text=True)
    lines = result.stderr.splitlines()
    start = lines.index("#include <...> search starts here:") + 1
    end = lines.index("End of search list.")
    return [os.path.normpath(l.strip()) for l in lines[start:end]]


# Beside .clang-tidy's checks, for the Windows code: narrowing (window procedures unpack WPARAM and
# LPARAM); not the cast of an integer to a pointer, which is how Win32 hands over pointers and handles.
WINDOWS_CHECKS = "bugprone-narrowing-conversions,-performance-no-int-to-ptr"
jobs = max(1, min(int(os.environ.get("VELMORANT_LINT_JOBS", os.cpu_count() or 1)), 8))
if tool == "clang-tidy":
    extra = []
    if windows:
        folders = system_folders(compiler_of(by_file[files[0]]))
        triple = os.path.basename(compiler_of(by_file[files[0]])).split("-g++")[0]
        # The cross compiler's folders replace clang's guesses, in the compiler's own order.
        extra = [f"--extra-arg-before=--target={triple}", "--extra-arg-before=-nostdinc", f"--checks={WINDOWS_CHECKS}",
                 *[f"--extra-arg=-isystem{d}" for d in folders]]
    commands = [["clang-tidy", "--quiet", "-p", build_dir, *extra, f] for f in files]
    shown = commands[0][:4 + len(extra[:2])]
else:
    extra = []
    if windows:
        # Not the MinGW headers themselves, which cppcheck cannot parse (it stops at a syntax error in
        # wtypesbase.h): its windows library describes the Win32 types, macros and functions instead,
        # on the 32-bit wide-character Windows platform. of <windows.h>: cppcheck reads the Windows headers' macros and types from
        # its own windows library configuration and would take ages over the C++ library's headers.
        extra = ["--library=windows", "-D_WIN32", "-DUNICODE", "-D_UNICODE", "-DSTRICT", "-DNOMINMAX",
                 "-DWIN32_LEAN_AND_MEAN", "--platform=win32W"]
    commands = [["cppcheck", "--quiet", "--error-exitcode=1", "--enable=warning,performance,portability",
                 "--inline-suppr", "--std=c++20", "--language=c++", f"-I{src}", *extra, f] for f in files]
    shown = commands[0][:6]
print(" ".join(shown), f"... ({len(files)} files, {jobs} at a time)")


def run(command):
    return subprocess.run(command, capture_output=True, text=True)


status = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for command, result in zip(commands, pool.map(run, commands)):
        # clang-tidy counts the warnings it suppressed in system headers; only findings matter.
        lines = [l for l in (result.stdout + result.stderr).splitlines()
                 if not l.endswith("warnings generated.") and not l.endswith("warning generated.")]
        output = "\n".join(lines).strip()
        if output:
            print(output)
        if result.returncode != 0:
            status = 1
sys.exit(status)

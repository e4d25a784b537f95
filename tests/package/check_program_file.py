"""Checks that velmorant.scr is one self-contained 32-bit GUI program: it imports only DLLs that
every Windows has, so copying the one file is a complete install; and that the file a user
downloads carries no debug information and stays small; and that the file dialog's library, COM
and the common controls are not loaded at every start; and that it is marked large-address-aware, so that it has 4 GB of
address space on a 64-bit Windows, which the picture caps are set from; and that the C++
runtime's terminate handler, which prints to a console the program does not have, is not in it,
nor the demangler that only that handler uses (the program's own handler reports instead).

usage: check_program_file.py OBJDUMP PROGRAM [MAX_BYTES]"""
import os
import re
import subprocess
import sys

ALLOWED = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "comctl32.dll", "ole32.dll",
    "oleaut32.dll", "windowscodecs.dll", "shell32.dll",
    # the C runtime that mingw-w64 programs link to; part of Windows since Windows 95
    "msvcrt.dll",
}

# Loaded at their first use, never at start-up: the file dialog's library brings the shell with
# it, which would slow every start for a dialog most starts never open; COM (ole32, with rpcrt4
# and combase) is started only by the decoding threads, and the common controls only by the setup
# dialog, so the saver's way to its black window needs neither.
ON_DEMAND = {"comdlg32.dll", "ole32.dll", "comctl32.dll"}

objdump, program = sys.argv[1], sys.argv[2]
max_bytes = int(sys.argv[3]) if len(sys.argv) > 3 else None
headers = subprocess.run([objdump, "-p", program], capture_output=True, text=True, check=True).stdout
sections = subprocess.run([objdump, "-h", program], capture_output=True, text=True, check=True).stdout

dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
problems = []
if not dlls:
    problems.append("no import table found")
eager = sorted(dlls & ON_DEMAND)
if eager:
    problems.append("imports at start-up what it loads when first needed: " + ", ".join(eager))
extra = sorted(dlls - ALLOWED - ON_DEMAND)
if extra:
    problems.append("imports DLLs that not every Windows has: " + ", ".join(extra))
if "file format pei-i386" not in headers:
    problems.append("not a 32-bit (i386) program")
if not re.search(r"^\s*large address aware\s*$", headers, re.M):
    problems.append("not marked large-address-aware")
if not re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", headers, re.M):
    problems.append("not a Windows GUI subsystem program")

debug = sorted(set(re.findall(r"^\s*\d+\s+(\.debug\S*)", sections, re.M)))
if debug:
    problems.append("carries debug sections: " + ", ".join(debug))
# Texts only these two carry: the printing handler's message and the demangler's words.
with open(program, "rb") as f:
    content = f.read()
for text, what in ((b"terminate called after throwing", "the C++ runtime's printing terminate handler"),
                   (b"(anonymous namespace)", "the C++ runtime's demangler")):
    if text in content:
        problems.append("carries " + what)
size = os.path.getsize(program)
if max_bytes is not None and size > max_bytes:
    problems.append(f"{size} bytes, more than {max_bytes}")

print("size:", size, "bytes")
print("imports:", ", ".join(sorted(dlls)))
if problems:
    print("\n".join(problems), file=sys.stderr)
    sys.exit(1)

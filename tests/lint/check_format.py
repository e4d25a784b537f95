"""Checks that every C++ file of the program, its tests and its benchmark is as .clang-format
lays it out (clang-format --dry-run -Werror); names the files that are not.

usage: check_format.py CLANG_FORMAT SOURCE_DIR"""
import os
import subprocess
import sys

clang_format, source_dir = sys.argv[1], os.path.abspath(sys.argv[2])
files = []
for top in ("src", "tests", "bench"):
    for folder, _, names in os.walk(os.path.join(source_dir, top)):
        files += [os.path.join(folder, n) for n in names if n.endswith((".cpp", ".h"))]
files.sort()
if not files:
    print("no C++ files found", file=sys.stderr)
    sys.exit(1)

unformatted = []
for path in files:
    result = subprocess.run([clang_format, "--dry-run", "-Werror", path], capture_output=True, text=True)
    if result.returncode != 0:
        unformatted.append(os.path.relpath(path, source_dir))
print(f"clang-format --dry-run -Werror over {len(files)} files")
if unformatted:
    print("not formatted (run clang-format -i on them):\n  " + "\n  ".join(unformatted))
    sys.exit(1)

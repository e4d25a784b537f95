"""Runs clang-tidy or cppcheck over the portable core's sources (the files under src/ in the
native build's compile_commands.json, which holds only the core); exits non-zero on any finding.

usage: run_lint.py clang-tidy|cppcheck BUILD_DIR SOURCE_DIR"""
import json
import os
import subprocess
import sys

tool, build_dir, source_dir = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
with open(os.path.join(build_dir, "compile_commands.json")) as f:
    entries = json.load(f)
src = os.path.join(source_dir, "src") + os.sep
files = sorted({e["file"] for e in entries if os.path.abspath(e["file"]).startswith(src)})
if not files:
    print("no core sources found", file=sys.stderr)
    sys.exit(1)

if tool == "clang-tidy":
    command = ["clang-tidy", "--quiet", "-p", build_dir, *files]
else:
    command = ["cppcheck", "--quiet", "--error-exitcode=1", "--enable=warning,performance,portability",
               "--inline-suppr", "--std=c++20", "--language=c++", f"-I{os.path.join(source_dir, 'src')}", *files]
print(" ".join(command[:6]), f"... ({len(files)} files)")
result = subprocess.run(command, capture_output=True, text=True)
# clang-tidy counts the warnings it suppressed in system headers; only findings matter.
lines = [l for l in (result.stdout + result.stderr).splitlines() if not l.endswith("warnings generated.")]
output = "\n".join(lines).strip()
if output:
    print(output)
sys.exit(result.returncode)

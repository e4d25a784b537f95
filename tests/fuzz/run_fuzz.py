"""Builds the picture-check fuzzer with clang (libFuzzer, ASan, UBSan), writes its seed corpus with
the seed writer, runs it for a bounded time and fails on any finding. Prints the executions per
second and in total.

usage: run_fuzz.py CLANGXX SOURCE_DIR WORK_DIR SECONDS"""
import os
import re
import shutil
import subprocess
import sys

clang, source_dir, work, seconds = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3], int(sys.argv[4])
src = os.path.join(source_dir, "src")
core = [os.path.join(src, "pictures", "formats", f) for f in
        ("ByteSource.cpp", "PictureHeader.cpp", "GifBlocks.cpp", "IconDirectory.cpp", "PictureOrientation.cpp",
         "MetafileRecords.cpp", "TiffReader.cpp", "JpegSegments.cpp")]
core += [os.path.join(src, "pictures", "colour", f) for f in
         ("ColourSpace.cpp", "IccProfile.cpp", "ColourTransform.cpp", "EmbeddedProfile.cpp", "InverseCurve.cpp",
          "DisplayTarget.cpp", "DisplayProfile.cpp")]
here = os.path.join(source_dir, "tests", "fuzz")
os.makedirs(work, exist_ok=True)
fuzzer = os.path.join(work, "picture_checks_fuzz")
seeder = os.path.join(work, "fuzz_seeds")
flags = ["-std=c++20", "-g", "-O1", f"-I{src}", f"-I{os.path.join(source_dir, 'tests')}"]
subprocess.run([clang, *flags, "-fsanitize=fuzzer,address,undefined", "-fno-sanitize-recover=all",
                os.path.join(here, "PictureChecksFuzz.cpp"), *core, "-o", fuzzer], check=True)
subprocess.run([clang, *flags, os.path.join(here, "FuzzSeeds.cpp"), "-o", seeder], check=True)

seeds = os.path.join(work, "seeds")
corpus = os.path.join(work, "corpus")
for d in (seeds, corpus):
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
subprocess.run([seeder, seeds], check=True)

# New inputs go to corpus; a crash leaves its input in the work folder.
result = subprocess.run([fuzzer, f"-max_total_time={seconds}", "-timeout=10", "-rss_limit_mb=2048", "-max_len=4096",
                         "-print_final_stats=1", f"-artifact_prefix={work}/", corpus, seeds],
                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
output = result.stdout
stats = dict(re.findall(r"^stat::(\w+):\s*(\d+)", output, re.M))
runs = int(stats.get("number_of_executed_units", 0))
rate = int(stats.get("average_exec_per_sec", 0))
print(f"fuzzing: {runs} executions in about {seconds} s, {rate} per second, "
      f"{len(os.listdir(corpus))} new inputs in the corpus; exit {result.returncode}")
if result.returncode != 0 or runs == 0:
    print(output[-6000:])
    sys.exit(1)

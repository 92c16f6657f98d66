#!/usr/bin/env python3
"""import tarvex against tarvex-cli: a loop of preset designs (set one key, compute, read the
figures) against as many tarvex-cli runs, and the largest design's compute() against the
C++ facade's (tarvex-bench --case design). Prints "stage <name> <ms> ms" lines like
tarvex-bench. Usage: bench_python.py BUILD_DIR [RUNS]"""
import os
import subprocess
import sys
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
sys.path.insert(0, os.path.join(build, "src", "python"))
import tarvex  # noqa: E402

cli = os.path.join(build, "src", "main", "tarvex-cli")
report = "/tmp/tarvex-bench-python.json"


def stage(name, ms, extra=""):
    print(f"stage {name} {ms:.3f} ms {extra}".rstrip(), flush=True)


start = time.perf_counter()
for k in range(runs):
    d = tarvex.Design(symbols=100 + k)
    crest = d.compute().figures["crest_factor_db"]
module_ms = (time.perf_counter() - start) * 1e3
stage("module_loop", module_ms, f"({runs} designs, {module_ms / runs:.3f} ms each)")

start = time.perf_counter()
for k in range(runs):
    subprocess.run([cli, "--set", f"m_symbolLength={100 + k}", "--report", report], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
cli_ms = (time.perf_counter() - start) * 1e3
os.remove(report)
stage("cli_loop", cli_ms, f"({runs} runs, {cli_ms / runs:.3f} ms each; the module {cli_ms / module_ms:.1f} x faster)")

largest = tarvex.Design(symbols=100000, oversampling=32, data_source="PN9")
times = []
for _ in range(3):
    start = time.perf_counter()
    result = largest.compute()
    times.append((time.perf_counter() - start) * 1e3)
    del result
stage("module_largest", min(times), "(best of 3)")
out = subprocess.run([os.path.join(build, "bench", "tarvex-bench"), "--case", "design"], capture_output=True,
                     text=True, check=True).stdout
facade = min(float(line.split()[2]) for line in out.splitlines() if line.startswith("stage compute"))
stage("facade_largest", facade, f"(best of 3; the module {100 * (min(times) / facade - 1):+.1f} %)")

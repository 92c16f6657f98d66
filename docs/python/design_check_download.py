#!/usr/bin/env python3
"""A design, a check and a download: 256QAM with its crest factor brought down to 6 dB, its
figures checked against the test plan's limits, the files written, and the waveform sent to
the instrument named on the command line (e.g. TCPIP0::192.168.1.5::inst0::INSTR).
Usage: design_check_download.py RESOURCE [OUT_DIR]"""
import os
import sys

import numpy as np
import tarvex

resource = sys.argv[1]
out = sys.argv[2] if len(sys.argv) > 2 else "."

design = tarvex.Design(modulation="256QAM", filter="Root Cosine", alpha=0.22, symbols=20000,
                       symbol_rate=5e6, oversampling=4, data_source="PN23", seed=20261216,
                       crest_reduction=True, crest_target=6.0)
result = design.compute()
figures = result.figures

# The test plan's limits: the reduction reached its target and cost little EVM.
assert abs(figures["crest_factor_db"] - 6.0) <= 0.1, figures["crest_factor_db"]
assert figures["evm"]["rms_percent"] < 1.0, figures["evm"]
peak = np.abs(result.samples).max()
print(f"crest {figures['crest_factor_db']:.2f} dB (from {figures['crest_reduction']['unclipped_crest_db']:.2f}),"
      f" EVM {figures['evm']['rms_percent']:.3f} %, peak {peak:.4f}, {result.samples.size} samples"
      f" at {result.sample_rate / 1e6:g} MS/s")

result.write(os.path.join(out, "qam256_cfr6.ARB"))
result.write(os.path.join(out, "qam256_cfr6.sigmf-data"))
design.save_state(os.path.join(out, "qam256_cfr6.ini"))

try:
    print("downloaded to", tarvex.download(resource, result, timeout_ms=20000))
except tarvex.InstrumentError as error:
    sys.exit(f"download failed: {error}")

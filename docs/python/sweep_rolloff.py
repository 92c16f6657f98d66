#!/usr/bin/env python3
"""Roll-off against occupied bandwidth and design EVM: 64QAM at 1 Msym/s, Root Cosine,
8 samples a symbol, alpha from 0.05 to 1. Prints one row per alpha."""
import tarvex

design = tarvex.Design(modulation="64QAM", filter="Root Cosine", symbols=10000, symbol_rate=1e6,
                       oversampling=8, data_source="PN15")
print("alpha  obw_99%_MHz  evm_%    crest_dB")
for step in range(1, 21):
    alpha = round(0.05 * step, 2)
    design.set(alpha=alpha)
    figures = design.compute().figures
    print(f"{alpha:5.2f}  {figures['occupied_bandwidth_hz'] / 1e6:11.4f}  {figures['evm']['rms_percent']:7.4f}"
          f"  {figures['crest_factor_db']:7.3f}")

#!/usr/bin/env python3
"""The burst benchmark's frame built with numpy, beside tarvex-bench --case burst in the same
run: 1 024 bursts of a 10-symbol QPSK sync word and 81 64QAM payload symbols (PN15, CRC-16
over the payload, a pilot after every 9), 32 samples a symbol, Root Cosine 0.35 over 32
symbols, 2-symbol sin² ramps outside, 47 samples of guard, four marker channels, then the
spectrum. Prints "stage <name> <ms> ms" lines and the ratio. Usage: bench_burst_numpy.py BUILD_DIR"""
import binascii
import os
import re
import subprocess
import sys
import time

import numpy as np

SPS, BURSTS, RAMP, GUARD = 32, 1024, 64, 47
SYNC = np.array([1, 1, 1, 1, 1, 0, 0, 1, 1, 0])


def stage(name, ms, extra=""):
    print(f"stage {name} {ms:.3f} ms {extra}".rstrip(), flush=True)


def pn15(count):
    # x^15 + x^14 + 1 from all ones, one period, tiled.
    state, period = [1] * 15, []
    for _ in range(2 ** 15 - 1):
        bit = state[14] ^ state[13]
        period.append(bit)
        state = [bit] + state[:14]
    period = np.array(period, np.uint8)
    return np.resize(period, count)


def qam64():
    levels = np.arange(-7, 8, 2)
    points = (levels[None, :] + 1j * levels[:, None]).ravel()
    return points / np.sqrt(np.mean(np.abs(points) ** 2))


def rrc(alpha=0.35, span=32, sps=SPS):
    t = (np.arange(span * sps + 1) - span * sps / 2) / sps
    h = np.zeros_like(t)
    for i, x in enumerate(t):
        if abs(x) < 1e-12:
            h[i] = 1 - alpha + 4 * alpha / np.pi
        elif abs(abs(4 * alpha * x) - 1) < 1e-12:
            h[i] = alpha / np.sqrt(2) * ((1 + 2 / np.pi) * np.sin(np.pi / (4 * alpha))
                                         + (1 - 2 / np.pi) * np.cos(np.pi / (4 * alpha)))
        else:
            h[i] = (np.sin(np.pi * x * (1 - alpha)) + 4 * alpha * x * np.cos(np.pi * x * (1 + alpha))) / (
                np.pi * x * (1 - (4 * alpha * x) ** 2))
    return h / np.sqrt(np.sum(h ** 2))


def build():
    payload_bits = 81 * 6 - 16
    bits = pn15(BURSTS * payload_bits).reshape(BURSTS, payload_bits)
    crc = np.array([binascii.crc_hqx(np.packbits(b).tobytes(), 0xFFFF) for b in bits], np.uint32)
    crc_bits = ((crc[:, None] >> np.arange(15, -1, -1)) & 1).astype(np.uint8)
    words = np.concatenate([bits, crc_bits], axis=1).reshape(BURSTS, 81, 6)
    symbols = words.dot(1 << np.arange(5, -1, -1))
    data = qam64()[symbols]
    with_pilots = np.concatenate([data.reshape(BURSTS, 9, 9), np.ones((BURSTS, 9, 1))], axis=2).reshape(BURSTS, 90)
    sync = ((1 - 2 * SYNC) * (1 + 1j) / np.sqrt(2))[None, :].repeat(BURSTS, 0)
    burst = np.concatenate([sync, with_pilots], axis=1)
    ext = RAMP // SPS
    burst = np.concatenate([burst[:, :1].repeat(ext, 1), burst, burst[:, -1:].repeat(ext, 1)], axis=1)
    slot = burst.shape[1] * SPS + GUARD
    n = BURSTS * slot
    stream = np.zeros((BURSTS, slot), complex)
    stream[:, :burst.shape[1] * SPS:SPS] = burst
    stream = stream.ravel()
    h = rrc()
    taps = np.zeros(n)
    taps[:len(h)] = h
    taps = np.roll(taps, -(len(h) // 2))
    x = np.fft.ifft(np.fft.fft(stream) * np.fft.fft(taps))
    up = np.sin(np.pi * (np.arange(RAMP) + 0.5) / (2 * RAMP)) ** 2
    env = np.concatenate([up, np.ones(burst.shape[1] * SPS - 2 * RAMP), up[::-1], np.zeros(GUARD)])
    x = (x.reshape(BURSTS, slot) * env).ravel()
    x *= 0.89996337890625 / np.max(np.maximum(np.abs(x.real), np.abs(x.imag)))
    k = np.arange(n)
    starts = np.arange(BURSTS) * slot
    markers = (k < 32).astype(np.uint8)
    gate = np.zeros(n, bool)
    sync_gate = np.zeros(n, bool)
    for s in starts:
        gate[s + RAMP - 16:s + RAMP + 100 * SPS + 16] = True
        sync_gate[s + RAMP:s + RAMP + 10 * SPS] = True
    markers |= gate.astype(np.uint8) << 1 | sync_gate.astype(np.uint8) << 2 | ((k % slot) < 100).astype(np.uint8) << 3
    spectrum = np.abs(np.fft.fftshift(np.fft.fft(x))) ** 2
    return x, markers, spectrum


def main():
    build_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    run = subprocess.run([os.path.join(build_dir, "bench", "tarvex-bench"), "--case", "burst"], capture_output=True,
                         text=True, check=True)
    print(run.stdout, end="")
    ours = float(re.search(r"stage burst_chain ([\d.]+) ms", run.stdout).group(1))
    best = None
    for _ in range(3):
        start = time.perf_counter()
        x, _, _ = build()
        ms = (time.perf_counter() - start) * 1e3
        best = ms if best is None else min(best, ms)
    stage("numpy_burst", best, f"({len(x)} samples)")
    print(f"ratio numpy/tarvex {best / ours:.1f}")


if __name__ == "__main__":
    main()

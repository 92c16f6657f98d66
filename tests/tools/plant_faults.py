#!/usr/bin/env python3
"""Plants faults in the signal library one at a time and sees whether its tests notice.

Each fault is one small edit of the kind that slips through review (a loop bound, a sign, a
negated condition, a dropped field, a grid formula, a swapped table row). For each: apply it,
build the library's tests, run them, put the file back. A fault that no test fails on is
listed: it marks a behaviour without an oracle.

Usage: plant_faults.py SOURCE_DIR BUILD_DIR   (BUILD_DIR configured already)
"""
import pathlib
import subprocess
import sys

FAULTS = [
    ("lib_crest/lib_crest_reduction.cpp", "std::norm(x[j + 1 == n ? 0 : j + 1])", "std::norm(x[j + 1])", "crest: peak test reads past the end"),
    ("lib_impairments/lib_phase_noise.cpp", "if (n < 2 || profile.empty()) {", "if (n < 2 && profile.empty()) {", "phase noise: guard || to &&"),
    ("lib_multitone/lib_multitone.cpp", "(m_stopFreq - m_startFreq) / (m_toneNumber - 1)", "(m_stopFreq - m_startFreq) / m_toneNumber", "multitone: band grid divided by N"),
    ("lib_iq_waveform.cpp", "    target->set_filter_alpha(m_current->get_filter_alpha());\n", "", "family switch drops the roll-off"),
    ("lib_iq_waveform.cpp", "    target->set_symbol_length(m_current->get_symbol_length());\n", "", "family switch drops the symbol length"),
    ("lib_multitone/lib_multitone.cpp", "lines[(n - bin) % n] = line;", "lines[(n - bin - 1) % n] = line;", "multitone: mirror one bin off"),
    ("lib_figures/lib_signal_figures.cpp", "above <= tail && hi > 0;", "above <= tail && hi > 1;", "OBW: upper edge stops a line early"),
    ("lib_figures/lib_signal_figures.cpp", "static_cast<double>(hi - lo + 1) * sample_rate", "static_cast<double>(hi - lo) * sample_rate", "OBW: one line short"),
    ("lib_source/lib_symbol_data.cpp", "mask = (1u << (order - 1)) | (1u << (tap - 1));", "mask = (1u << (order - 1)) | (1u << tap);", "PN: tap one off"),
    ("lib_filter/lib_filter.cpp", "h = (PI * (1.0 - a) + 4.0 * a) / (PI * r);", "h = (PI * (1.0 - a) - 4.0 * a) / (PI * r);", "root cosine: centre tap sign"),
    ("lib_figures/lib_eye_diagram.cpp", "x[j + 1 < n ? j + 1 : 0]", "x[j + 1 < n ? j + 1 : j]", "eye: last sample not joined to the first"),
    ("lib_source/lib_symbol_data.cpp", "p = p + 1 == n ? 0 : p + 1;", "p = p + 1 == n ? 1 : p + 1;", "user bits: reuse restarts at the second bit"),
    ("lib_figures/lib_design_evm.cpp", "for (long m = 0, k = 0; m < n; m += r, ++k) {", "for (long m = 0, k = 0; m + r < n; m += r, ++k) {", "EVM: last symbol instant dropped"),
    ("lib_constellation/lib_constellation_qam.cpp", "map[use_gray ? gray(c) + 4 * gray(r) : i] = lib_cplx_t(c - 1.5, 0.5 - r);", "map[use_gray ? gray(r) + 4 * gray(c) : i] = lib_cplx_t(c - 1.5, 0.5 - r);", "8QAM: Gray row and column swapped"),
    ("lib_figures/lib_signal_figures.cpp", "top.size() - static_cast<size_t>(above) - 1", "top.size() - static_cast<size_t>(above)", "CCDF: order statistic one off"),
    ("lib_figures/lib_minmax_levels.cpp", "const size_t b0 = (first + block - 1) / block, b1 = last / block;", "const size_t b0 = first / block, b1 = last / block;", "display levels: a block begun before the slice"),
    ("lib_common.cpp", "for (size_t i = whole; i < last; ++i)", "for (size_t i = whole + 1; i < last; ++i)", "max search: first tail sample skipped"),
    ("lib_fft/lib_window_function.cpp", "for (size_t i = 0; i < data.size(); ++i)", "for (size_t i = 1; i < data.size(); ++i)", "window: first sample not windowed"),
    ("lib_fft/lib_fourier_transform.cpp", "(static_cast<double>(k) - static_cast<double>(n / 2)) * fs", "(static_cast<double>(k) - static_cast<double>((n + 1) / 2)) * fs", "spectrum: zero frequency of odd lengths"),
    ("lib_impairments/lib_impairments.cpp", "gq = std::pow(10.0, -c.gain_imbalance_db / 40.0)", "gq = std::pow(10.0, c.gain_imbalance_db / 40.0)", "impairments: gain imbalance sign on Q"),
]


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def main():
    src = pathlib.Path(sys.argv[1]) / "src" / "lib"
    build = pathlib.Path(sys.argv[2])
    caught, missed, skipped = 0, [], []
    for name, old, new, what in FAULTS:
        path = src / name
        text = path.read_text()
        if old is None or text.count(old) != 1:
            skipped.append(what)
            continue
        try:
            path.write_text(text.replace(old, new))
            built = run(["ninja", "tarvex_lib_tests"], build)
            if built.returncode != 0:
                skipped.append(what + " (does not build)")
                continue
            tests = run(["timeout", "600", str(build / "tests" / "tarvex_lib_tests"), "--gtest_brief=1"], build)
            if tests.returncode != 0:
                caught += 1
                print("caught:", what, flush=True)
            else:
                missed.append(what)
                print("MISSED:", what, flush=True)
        finally:
            path.write_text(text)
    run(["ninja", "tarvex_lib_tests"], build)
    total = caught + len(missed)
    print(f"{caught} of {total} planted faults caught; missed: {missed}; not planted: {skipped}")
    return 0 if total and caught * 20 >= total * 19 else 1


if __name__ == "__main__":
    sys.exit(main())

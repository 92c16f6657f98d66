"""Bursts, frames and markers, checked by numpy, GNU Radio, binascii/zlib and jsonschema."""
import binascii
import json
import os
import pathlib
import subprocess
import zlib

import numpy as np
import pytest

CLI = os.environ.get("TARVEX_CLI", "tarvex-cli")
SCHEMA = pathlib.Path(__file__).parent / "sigmf_core_schema.json"

# One burst of 148 QPSK symbols, 8 samples a symbol, 4-symbol sin² ramps outside, 8.25 symbols of guard.
BURST = dict(modulation="QPSK", filter="None", symbols=148, oversampling=8, time_structure=True, ramp=4,
             ramp_shape="sin2", guard=8.25, off_level="zero")


def design(**settings):
    import tarvex
    return tarvex.Design(**settings).compute()


def sin2_ramp(n):
    x = (np.arange(n) + 0.5) / n
    return np.sin(np.pi * x / 2) ** 2


def span(result, kind, name=None):
    return [f for f in result.fields if f["kind"] == kind and (name is None or f["name"] == name)]


def test_a_burst_rises_on_sin2_keeps_its_useful_part_and_is_silent_in_its_guard(tmp_path):
    r = design(**BURST)
    plain = design(**{k: v for k, v in BURST.items() if k not in ("time_structure", "ramp", "guard")}).samples
    x = r.samples
    n_ramp, useful, guard = 32, 148 * 8, 66  # 8.25 symbols rounded to samples
    assert len(x) == n_ramp + useful + n_ramp + guard
    (b,) = span(r, "burst")
    assert (b["useful_start"], b["useful_length"]) == (n_ramp, useful)
    np.testing.assert_allclose(x[n_ramp:n_ramp + useful], plain, rtol=0, atol=1e-12)
    # The envelope at the symbol instants follows sin² to 1e-3 (exactly, here).
    up = np.abs(x[0:n_ramp:8]) / np.abs(plain[0])
    down = np.abs(x[n_ramp + useful:2 * n_ramp + useful:8]) / np.abs(plain[-8])
    np.testing.assert_allclose(up, sin2_ramp(n_ramp)[::8], atol=1e-3)
    np.testing.assert_allclose(down, sin2_ramp(n_ramp)[::-1][::8], atol=1e-3)
    # Every guard sample is exactly zero once coded as int16, and the useful codes are the plain design's.
    r.write(tmp_path / "b.npy", profile="npy-int16")
    design(**{k: v for k, v in BURST.items() if k not in ("time_structure", "ramp", "guard")}).write(
        tmp_path / "p.npy", profile="npy-int16")
    codes, ref = np.load(tmp_path / "b.npy"), np.load(tmp_path / "p.npy")
    assert not np.any(codes[len(x) - guard:])
    np.testing.assert_array_equal(codes[n_ramp:n_ramp + useful], ref)


def test_inside_ramps_equal_gnu_radios_burst_shaper():
    gr = pytest.importorskip("gnuradio.gr")
    from gnuradio import blocks, digital
    settings = dict(BURST, ramp_placement="inside", guard=40, guard_unit="samples")
    r = design(**settings)
    plain = design(**{k: v for k, v in BURST.items() if k not in ("time_structure", "ramp", "guard")}).samples
    n = 32
    taps = np.concatenate([sin2_ramp(n), sin2_ramp(n)[::-1]])
    tb = gr.top_block()
    src = blocks.vector_source_c(plain.astype(np.complex64).tolist(), False)
    tag = blocks.stream_to_tagged_stream(gr.sizeof_gr_complex, 1, len(plain), "packet_len")
    shaper = digital.burst_shaper_cc(taps.tolist(), 0, 40, False, "packet_len")
    sink = blocks.vector_sink_c()
    tb.connect(src, tag, shaper, sink)
    tb.run()
    theirs = np.array(sink.data())
    assert len(theirs) == len(r.samples)
    np.testing.assert_allclose(r.samples, theirs, rtol=0, atol=1e-6)


def test_phasing_symbols_alternate_under_the_ramps_and_leave_the_useful_part():
    r = design(**dict(BURST, ramp_placement="phasing"))
    plain = design(**{k: v for k, v in BURST.items() if k not in ("time_structure", "ramp", "guard")}).samples
    n = 32
    np.testing.assert_allclose(r.samples[n:n + 148 * 8], plain, rtol=0, atol=1e-12)
    # At the symbol instants: -1, +1, ... towards the burst, the symbol next to it -1, at the
    # size of the largest component, under the ramp.
    a = np.max(np.maximum(np.abs(plain.real), np.abs(plain.imag)))
    up = r.samples[0:n:8]
    signs = np.array([1, -1, 1, -1])
    np.testing.assert_allclose(up.real, signs * a * sin2_ramp(n)[::8], atol=1e-12)
    down = r.samples[n + 148 * 8:2 * n + 148 * 8:8]
    np.testing.assert_allclose(down.real, -signs * a * sin2_ramp(n)[::-1][::8], atol=1e-12)
    assert not np.any(up.imag) and not np.any(down.imag)


def test_filter_tails_ring_into_the_guard_or_are_cut_at_the_ramps():
    base = dict(modulation="QPSK", filter="Root Cosine", alpha=0.35, oversampling=4, time_structure=True,
                frame="payload symbols=64 bits=pn9", ramp=2, guard=64)
    cut = design(**base, tails="cut").samples
    ring = design(**base, tails="ring").samples
    end = 8 + 256 + 8  # the guard starts here
    assert not np.any(cut[end:])
    assert np.max(np.abs(ring[end:end + 8])) > 1e-3  # the tail goes on past the ramp
    # and dies away in the guard's middle (its end holds the next burst's leading tail: a loop)
    assert np.max(np.abs(ring[end + 96:end + 160])) < 1e-2 * np.max(np.abs(ring))


def test_a_slot_restarts_its_bits_or_goes_on_with_them():
    base = dict(modulation="QPSK", filter="None", oversampling=2, time_structure=True,
                frame="payload symbols=50 bits=pn15")
    go_on = design(**base, slots="on, on").samples
    again = design(**base, slots="on, on::restart").samples
    half = len(go_on) // 2
    np.testing.assert_array_equal(again[:half], again[half:])
    assert np.any(go_on[:half] != go_on[half:])
    np.testing.assert_array_equal(go_on[:half], again[:half])
    # A field that does not go on across frames starts each frame from its seed.
    frames = design(**dict(base, frame="payload symbols=50 bits=pn15 continue=no"), frames=3).samples
    third = len(frames) // 3
    np.testing.assert_array_equal(frames[:third], frames[2 * third:])


@pytest.mark.parametrize("modulation,filter", [("2FSK", "None"), ("2FSK", "Gaussian"), ("MSK", "Gaussian")])
def test_fsk_bursts_keep_their_tones_and_phase_and_are_silent_between(modulation, filter):
    sps = 8
    r = design(modulation=modulation, filter=filter, oversampling=sps, time_structure=True, ramp=1, guard=12,
               frame=f"sync symbols=13 bits=pattern:{BARKER}; payload symbols=100 bits=pn9 crc=16", frames=2)
    x = r.samples
    (b, b2) = span(r, "burst")
    start, length = b["useful_start"], b["useful_length"]
    useful = x[start:start + length]
    # A constant envelope while on, nothing in the guard.
    assert np.ptp(np.abs(useful)) < 1e-9 * np.max(np.abs(useful))
    assert not np.any(x[b["start"] + b["length"]:b2["start"]])
    # The tone of each symbol, from the phase step across its middle, gives back its bit.
    steps = np.angle(useful[sps // 2 + 1::sps] * np.conj(useful[sps // 2 - 1::sps]))[:113]
    bits = np.array([int(c) for c in BARKER] + list(np.frombuffer(span(r, "field", "payload")[0]["bits"], np.uint8)))
    tone_of_one = np.sign(steps[bits == 1][0])
    assert np.array_equal(np.sign(steps) == tone_of_one, bits == 1)


@pytest.mark.parametrize("sets,says", [
    (dict(modulation="2FSK", filter="Root Cosine"), "Bursts of FSK need the filter None or Gaussian"),
    (dict(modulation="4FSK", filter="None", frame="sync symbols=8 map=BPSK"), "take its own tones"),
    (dict(modulation="Multitone"), "not multitone"),
])
def test_families_bursts_cannot_take_are_refused(sets, says):
    import tarvex
    with pytest.raises(RuntimeError, match=says):
        tarvex.Design(time_structure=True, **sets).compute()


def test_a_ramp_lowers_the_power_far_from_the_carrier():
    base = dict(modulation="QPSK", filter="Root Cosine", alpha=0.35, oversampling=8, time_structure=True,
                frame="payload symbols=100 bits=pn15", guard=28, frames=8)

    def far_power(x):
        spectrum = np.abs(np.fft.fftshift(np.fft.fft(x))) ** 2
        f = np.fft.fftshift(np.fft.fftfreq(len(x), d=1 / 8))  # in symbol rates
        return spectrum[np.abs(f) > 3].sum() / spectrum.sum()

    hard = far_power(design(**base, ramp=0).samples)
    soft = far_power(design(**base, ramp=4).samples)
    assert 10 * np.log10(hard / soft) >= 20


BARKER = "1111100110101"


def test_the_preamble_is_found_by_correlation_where_tarvex_says():
    r = design(modulation="QPSK", filter="Root Cosine", alpha=0.35, oversampling=4, time_structure=True, ramp=2,
               guard=30, frame=f"preamble symbols=13 bits=pattern:{BARKER} map=BPSK; payload symbols=200 bits=pn9",
               frames=3)
    reference = np.zeros(13 * 4, complex)
    reference[::4] = 1 - 2 * np.array([int(b) for b in BARKER])
    corr = np.abs(np.correlate(r.samples, reference, mode="valid"))
    starts = [f["start"] for f in span(r, "field", "preamble")]
    assert len(starts) == 3
    peaks = sorted(np.argsort(corr)[-3:])
    assert peaks == starts


@pytest.mark.parametrize("crc,symbols", [(16, 144), (32, 160)])
def test_the_crc_is_what_binascii_and_zlib_compute_over_the_demapped_bits(crc, symbols):
    r = design(modulation="QPSK", filter="None", oversampling=2, time_structure=True,
               frame=f"sync symbols=13 bits=pattern:{BARKER} map=BPSK; payload symbols={symbols} bits=pn15 "
                     f"map=BPSK crc={crc}")
    x = r.samples
    (sync,) = span(r, "field", "sync")
    (payload,) = span(r, "field", "payload")
    # The sign of a 1 from the sync word, then every payload symbol demapped by its sign.
    sync_bits = np.array([int(b) for b in BARKER])
    sync_signs = np.sign(x[sync["start"]:sync["start"] + sync["length"]:2].real)
    one = sync_signs[sync_bits == 1][0]
    bits = (np.sign(x[payload["start"]:payload["start"] + payload["length"]:2].real) == one).astype(np.uint8)
    data, check = bits[:-crc], bits[-crc:]
    value = int("".join(map(str, check)), 2)
    packed = np.packbits(data).tobytes()
    expected = binascii.crc_hqx(packed, 0xFFFF) if crc == 16 else zlib.crc32(packed)
    assert value == expected
    assert bytes(bits) == payload["bits"]


def runs(lane):
    edges = np.flatnonzero(np.diff(np.concatenate([[0], lane, [0]])))
    return [(int(a), int(b - a)) for a, b in zip(edges[::2], edges[1::2])]


def test_markers_reach_every_storage_form_to_the_sample(tmp_path):
    from scipy.io import loadmat
    jsonschema = pytest.importorskip("jsonschema")
    r = design(modulation="QPSK", filter="None", oversampling=4, time_structure=True, ramp=2, guard=20,
               frame="preamble symbols=16 bits=pattern:10 map=BPSK; payload symbols=60",
               marker1="restart", marker2="burst; delay=-2", marker3="field:preamble; polarity=negative",
               marker4="pulse:50:5:3")
    n = len(r.samples)
    (b,) = span(r, "burst")
    (pre,) = span(r, "field", "preamble")
    want = np.zeros((4, n), np.uint8)
    want[0, 0] = 1  # a marker at sample 0 is set
    want[1, b["useful_start"] - 2:b["useful_start"] + b["useful_length"] - 2] = 1
    want[2] = 1
    want[2, pre["start"]:pre["start"] + pre["length"]] = 0
    want[3, [k for k in range(n) if (k - 3) % 50 < 5]] = 1
    designed = sum(want[m].astype(np.uint8) << m for m in range(4))
    np.testing.assert_array_equal(r.markers, designed)
    # The byte file, the low bits (channels 1 and 2 only: the profile has two), CSV columns, MAT, SigMF.
    r.write(tmp_path / "a.bin", profile="vsg-newer")
    mkr = np.fromfile(tmp_path / "a.mkr", dtype=np.uint8)
    np.testing.assert_array_equal(mkr[:n], designed)
    with pytest.raises(ValueError, match="marker 3"):
        r.write(tmp_path / "b.bin", profile="awg-14bit")
    r.write(tmp_path / "d.csv", profile="csv")
    lines = (tmp_path / "d.csv").read_text().splitlines()
    cols = np.loadtxt(lines[4:], delimiter=",")
    for m in range(4):
        np.testing.assert_array_equal(cols[:n, 2 + m], want[m])
    r.write(tmp_path / "e.mat", profile="mat")
    np.testing.assert_array_equal(loadmat(tmp_path / "e.mat")["markers"][:n, 0], designed)
    r.write(tmp_path / "f.sigmf-data", profile="sigmf-cf32")
    meta = json.loads((tmp_path / "f.sigmf-meta").read_text())
    jsonschema.validate(meta, json.loads(SCHEMA.read_text()))
    for m in range(4):
        got = [(a["core:sample_start"], a["core:sample_count"]) for a in meta["annotations"]
               if a["core:label"] == f"marker {m + 1}"]
        assert got == runs(want[m])
    # A profile with no place for markers refuses the design rather than dropping them.
    with pytest.raises(ValueError, match="cannot store"):
        r.write(tmp_path / "g.bin", profile="vsg-pxi")


def test_the_sigmf_meta_annotates_every_slot_burst_and_field_and_validates(tmp_path):
    jsonschema = pytest.importorskip("jsonschema")
    r = design(modulation="16QAM", oversampling=4, time_structure=True, ramp=2, guard=10, frames=2,
               slots="on, off, on:-6", frame="preamble symbols=16 map=QPSK bits=pn9; payload symbols=64 crc=24",
               marker1="slot:4; purpose=trigger", center_frequency=2.4e9)
    r.write(tmp_path / "s.sigmf-data")
    meta = json.loads((tmp_path / "s.sigmf-meta").read_text())
    jsonschema.validate(meta, json.loads(SCHEMA.read_text()))
    assert "core:offset" not in meta["global"]
    labels = [a["core:label"] for a in meta["annotations"]]
    assert labels.count("preamble") == 4 and labels.count("payload") == 4
    assert sum(label.startswith("burst ") for label in labels) == 4
    assert sum(label.startswith("frame ") for label in labels) == 6
    assert labels.count("marker 1") == 6
    starts = [a["core:sample_start"] for a in meta["annotations"]]
    assert starts == sorted(starts)
    detail = next(a for a in meta["annotations"] if "signal:detail" in a)["signal:detail"]
    assert detail["mod_class"] == "qam" and detail["order"] == 16
    assert {"name": "signal", "version": "1.0.0", "optional": True} in meta["global"]["core:extensions"]
    # At RF: the capture's centre, and the occupied band's edges around it on each burst.
    assert meta["captures"][0]["core:frequency"] == 2.4e9
    burst = next(a for a in meta["annotations"] if a["core:label"].startswith("burst "))
    half = r.figures["occupied_bandwidth_hz"] / 2
    assert burst["core:freq_lower_edge"] == pytest.approx(2.4e9 - half)
    assert burst["core:freq_upper_edge"] == pytest.approx(2.4e9 + half)
    report = r.figures
    assert report["rms_on_dbfs"] == pytest.approx(meta["global"]["tarvex:rms_on_dbfs"], abs=0.01)
    on = np.concatenate([r.samples[f["useful_start"]:f["useful_start"] + f["useful_length"]]
                         for f in span(r, "burst")])
    assert report["rms_on_dbfs"] == pytest.approx(10 * np.log10(np.mean(np.abs(on) ** 2)), abs=1e-9)


@pytest.mark.parametrize("sets,says", [
    (["m_burstRamp=10", "m_burstPlacement=inside", "m_frameFields=payload symbols=16"], "longer than half the useful part"),
    (["m_burstGuard=1000000", "m_frameCount=10"], "The loop would be 20010240 samples (10 frames of 1 slots"),
    (["m_burstGuard=999999999", "m_burstGuardUnit=symbols"], "Guard 999999999 symbols (1999999998 samples) is out"),
    (["m_frameFields=sync bits=pattern:10x1"], "Field 'sync': bits=pattern:10x1"),
    (["m_marker1=pulse:100:0"], "width 0 must be"),
    (["m_marker2=burst; delay=-1025"], "Marker 2: delay=-1025 is out of range (-1024 to 1024)"),
    (["m_frameFields=hdr symbols=4 crc=16"], "Field 'hdr': crc=16 needs more than 16 bits"),
    (["m_frameFields=payload symbols=1000001"], "symbols=1000001 is out of range"),
])
def test_bad_structures_are_refused_with_exit_2_naming_the_value(sets, says, tmp_path):
    args = [CLI, "--set", "m_frameEnable=true"]
    for s in sets:
        args += ["--set", s]
    run = subprocess.run(args + ["--output", str(tmp_path / "x.bin")], capture_output=True, text=True)
    assert run.returncode == 2, run.stderr
    assert says in run.stderr
    assert not (tmp_path / "x.bin").exists()

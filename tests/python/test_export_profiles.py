"""Export profiles read back by independent readers: numpy, numpy.load, scipy.io.wavfile."""
import json
import math
import os
import pathlib
import subprocess

import numpy as np
import pytest

CLI = os.environ.get("TARVEX_CLI", "tarvex-cli")
PROFILES = pathlib.Path(__file__).resolve().parents[2] / "resources" / "profiles"


def cli(*args, check=True):
    run = subprocess.run([CLI, *args], capture_output=True, text=True)
    if check:
        assert run.returncode == 0, run.stderr
    return run


def profiles():
    return {p.stem: json.loads(p.read_text()) for p in sorted(PROFILES.glob("*.json"))}


def design_samples(tmp_path, sets):
    """The design's samples as float32 pairs, from its SigMF data file read by numpy."""
    cli(*sets, "--output", str(tmp_path / "ref.sigmf-data"))
    return np.fromfile(tmp_path / "ref.sigmf-data", dtype="<c8").astype(np.complex128)


def fewest_repetitions(n, g, minimum):
    for k in range(1, 4097):
        if (k * n) % g == 0 and k * n >= minimum:
            return k
    return None


def expected_codes(x, p):
    """Symmetric coding worked out here: round(x * full scale), clipped, then shifted."""
    backoff = 10 ** (-p["headroom_db"] / 20)
    fs = p["full_scale"]
    parts = np.stack([x.real, x.imag], axis=1) * fs * backoff
    codes = np.clip(np.sign(parts) * np.floor(np.abs(parts) + 0.5), -fs, fs).astype(np.int64)
    return codes << p["shift"]


def test_every_profile_lists_and_reads_back(tmp_path):
    listed = cli("--list-profiles").stdout
    for name in profiles():
        assert f"profile {name}: " in listed


@pytest.mark.parametrize("symbols", [1, 7, 37, 512, 1001])
@pytest.mark.parametrize("name", sorted(profiles()))
def test_profile_output_is_the_design_tiled_and_coded(name, symbols, tmp_path):
    p = profiles()[name]
    sets = ["--set", f"m_symbolLength={symbols}", "--set", "m_oversampling=3"]
    x = design_samples(tmp_path, sets)
    n = len(x)
    out = tmp_path / f"out.{p['extension']}"
    run = cli(*sets, "--profile", name, "--output", str(out), check=False)
    length = p["length"]
    k = fewest_repetitions(n, length["granularity"], length["minimum"])
    if p["container"] == "native":
        assert run.returncode == 0, run.stderr
        plain = tmp_path / "plain.ARB"
        cli(*sets, "--output", str(plain))
        # Only the file name in the header differs.
        assert out.read_bytes().replace(b"out.ARB", b"plain.ARB") == plain.read_bytes()
        return
    if k is None:
        assert run.returncode == 1 and "repetitions" in run.stderr
        return
    assert run.returncode == 0, run.stderr
    total = k * n
    assert total % length["granularity"] == 0 and total >= length["minimum"]
    assert f"{total} samples ({k} repetition" in run.stderr
    container, word = p["container"], p["word"]
    big = p["byte_order"] == "big"
    if container == "binary":
        dtype = {"int16": (">i2" if big else "<i2"), "int8": "i1", "float32": (">f4" if big else "<f4")}[word]
        data = np.fromfile(out, dtype=dtype).reshape(-1, 2)
    elif container == "npy":
        data = np.load(out)
        if word == "float32":
            assert data.dtype == np.complex64
            data = np.stack([data.real, data.imag], axis=1)
        else:
            assert data.dtype == np.int16 and data.shape == (total, 2)
    elif container == "wav":
        wavfile = pytest.importorskip("scipy.io.wavfile")
        rate, data = wavfile.read(out)
        assert rate == 3_000_000  # 1 MS/s at 3 samples a symbol
        assert data.shape == (total, 2)
        assert data.dtype == (np.float32 if word == "float32" else np.int16)
    elif container == "mat":
        loadmat = pytest.importorskip("scipy.io").loadmat
        m = loadmat(out)
        assert m["I"].shape == (total, 1) and m["I"].dtype == np.int16
        assert m["fs"][0, 0] == 3_000_000
        data = np.concatenate([m["I"], m["Q"]], axis=1)
    elif container == "sigmf":
        meta = json.loads(out.with_suffix(".sigmf-meta").read_text())
        jsonschema = pytest.importorskip("jsonschema")
        jsonschema.validate(meta, json.loads((pathlib.Path(__file__).parent / "sigmf_core_schema.json").read_text()))
        kind = meta["global"]["core:datatype"]
        assert kind == ("cf32_le" if word == "float32" else "ci16_le")
        data = np.fromfile(out, dtype="<f4" if word == "float32" else "<i2").reshape(-1, 2)
    elif container == "csv":
        text = out.read_text().splitlines()
        assert text[0].startswith("# SampleRate=") and text[3] == "I,Q"
        data = np.loadtxt(text[4:], delimiter=",").reshape(-1, 2)
    assert data.shape == (total, 2)
    tiled = np.tile(x, k)
    if word == "float32":
        want = np.stack([tiled.real, tiled.imag], axis=1) * 10 ** (-p["headroom_db"] / 20)
        np.testing.assert_allclose(data, want, atol=2e-7)
    else:
        codes = expected_codes(tiled, p)
        # The design's float32 copy rounds a little: a code may differ by one step.
        assert np.max(np.abs(data.astype(np.int64) - codes)) <= (1 << p["shift"])


def test_symmetric_int16_has_no_offset_line_and_says_its_level(tmp_path):
    sets = ["--set", "m_symbolLength=2000", "--set", "m_oversampling=4"]
    run = cli(*sets, "--profile", "vsg-pxi", "--output", str(tmp_path / "x.bin"))
    words = np.fromfile(tmp_path / "x.bin", dtype="<i2").reshape(-1, 2) / 32767.0
    z = words[:, 0] + 1j * words[:, 1]
    rms_db = 10 * math.log10(np.mean(np.abs(z) ** 2))
    peak_db = 20 * math.log10(np.max(np.abs(words)))
    said = run.stderr.split("RMS ")[1]
    assert abs(float(said.split(" dBFS")[0]) - rms_db) < 0.01
    assert abs(float(said.split("peak ")[1].split(" dBFS")[0]) - peak_db) < 0.01
    # The coding adds no DC line of its own (the native file's -1 LSB offset is -87 dBc here).
    x = design_samples(tmp_path, sets)
    offset = abs(np.mean(z) - np.mean(x)) ** 2 / np.mean(np.abs(z) ** 2)
    assert 10 * math.log10(offset + 1e-300) < -90
    native = (np.fromfile(tmp_path / "ref.sigmf-data", dtype="<c8") * 32768).round() - (1 + 1j)
    native_offset = abs(np.mean(native / 32768) - np.mean(x)) ** 2 / np.mean(np.abs(x) ** 2)
    assert 10 * math.log10(native_offset) > -90  # what the symmetric coding mends


BROKEN = {
    "word": ({"word": "int12"}, "field 'word' is \"int12\""),
    "granularity": ({"length": {"granularity": 0, "minimum": 60, "maximum": 0, "policy": "repeat"}},
                    "field 'length.granularity' is 0"),
    "fullscale": ({"full_scale": 40000}, "field 'full_scale' is 40000"),
    "placeholder": ({"download": {"after": ["WAV:SEL \"{nmae}\""]}},
                    "field 'download.after[0]' is \"WAV:SEL \"{nmae}\"\", which names the unknown placeholder {nmae}"),
    "block twice": ({"download": {"data": "A {block} B {block}"}}, "field 'download.data'"),
    "block outside": ({"download": {"before": ["X {block}"]}}, "only the data command carries"),
    "name": ({"download": {"name": "my wave\""}}, "field 'download.name' is \"my wave\"\", which cannot be carried"),
    "link": ({"download": {"before": [{"link": "reboot"}]}}, "field 'download.before[0]'"),
    "marker bit": ({"markers": {"storage": "low_bits", "bits": [{"marker": 1, "word": "i", "bit": 0}]}},
                   "field 'markers.bits[0].bit' is 0: a marker takes a bit the shift of 0 leaves free"),
    "marker storage": ({"markers": {"storage": "columns"}}, "only the csv and mat containers have"),
}


@pytest.mark.parametrize("broken, field", [
    ("{", "not a JSON object"),
    ('{"name": "x"}', "field 'source' is missing"),
    *[(name, None) for name in BROKEN],
])
def test_a_broken_profile_is_refused_by_file_and_field(broken, field, tmp_path):
    good = json.loads((PROFILES / "vsg-pxi.json").read_text())
    if broken in BROKEN:
        change, field = BROKEN[broken]
        good.update(change)
        text = json.dumps(good)
    else:
        text = broken
    path = tmp_path / "mine.json"
    path.write_text(text)
    out = tmp_path / "x.bin"
    run = cli("--profile", str(path), "--output", str(out), check=False)
    assert run.returncode == 2
    assert str(path) in run.stderr and field in run.stderr, run.stderr
    assert not out.exists()


def test_the_module_writes_with_a_profile(tmp_path):
    import tarvex
    assert "vsg-newer" in tarvex.profiles() and "native" in tarvex.profiles()
    r = tarvex.Design(symbols=100, oversampling=3).compute()
    r.write(tmp_path / "x.bin", profile="vsg-newer")
    words = np.fromfile(tmp_path / "x.bin", dtype=">i2").reshape(-1, 2)
    k = fewest_repetitions(300, 8, 512)
    assert words.shape == (k * 300, 2)
    np.testing.assert_array_equal(words[:300], words[300:600])
    with pytest.raises(ValueError, match="no profile named"):
        r.write(tmp_path / "y.bin", profile="nope")
    assert not (tmp_path / "y.bin").exists()


def test_the_report_says_what_the_profile_made(tmp_path):
    cli("--set", "m_symbolLength=100", "--profile", "vsg-newer", "--output", str(tmp_path / "x.bin"),
        "--report", str(tmp_path / "r.json"))
    plan = json.loads((tmp_path / "r.json").read_text())["export"]
    k = fewest_repetitions(200, 8, 512)
    assert plan == {"profile": "vsg-newer", "headroom_db": 0, "samples": k * 200, "repetitions": k,
                    "seconds": k * 200 / 2e6, "bytes": k * 200 * 4}
    assert (tmp_path / "x.bin").stat().st_size == plan["bytes"]


def level_of_codes(i, q, full_scale):
    """RMS and peak against full scale, in dB, of coded I and Q."""
    z = (i.astype(np.float64) + 1j * q.astype(np.float64)) / full_scale
    return 10 * math.log10(np.mean(np.abs(z) ** 2)), 20 * math.log10(max(np.max(np.abs(i)), np.max(np.abs(q))) / full_scale)


def riff_chunks(data):
    """The chunks of a RIFF file, read with struct: id to body (LIST bodies by their list type)."""
    import struct
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE"
    assert struct.unpack("<I", data[4:8])[0] == len(data) - 8
    chunks, at = {}, 12
    while at < len(data):
        cid, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        chunks[cid + (body[:4] if cid == b"LIST" else b"")] = body
        at += 8 + size + (size & 1)
    return chunks


def test_the_level_is_written_where_the_format_has_a_place(tmp_path):
    import tarvex
    loadmat = pytest.importorskip("scipy.io").loadmat
    r = tarvex.Design(symbols=500, oversampling=4, alpha=0.35).compute()
    for name in ("mat", "wav", "sigmf-ci16", "csv"):
        out = tmp_path / ("x.sigmf-data" if name.startswith("sigmf") else f"x.{profiles()[name]['extension']}")
        r.write(out, profile=name)
        if name == "mat":
            m = loadmat(out)
            said = m["rms_dbfs"][0, 0], m["peak_dbfs"][0, 0]
            want = level_of_codes(m["I"][:, 0], m["Q"][:, 0], 32767)
        elif name == "wav":
            wavfile = pytest.importorskip("scipy.io.wavfile")
            _, data = wavfile.read(out)
            comment = riff_chunks(out.read_bytes())[b"LISTINFO"]
            assert comment[4:8] == b"ICMT"
            text = comment[12:].split(b"\0")[0].decode()
            said = float(text.split("RMS ")[1].split(" dBFS")[0]), float(text.split("peak ")[1].split(" dBFS")[0])
            want = level_of_codes(data[:, 0], data[:, 1], 32767)
        elif name == "csv":
            lines = out.read_text().splitlines()
            said = float(lines[1].split("=")[1].split()[0]), float(lines[2].split("=")[1].split()[0])
            data = np.loadtxt(lines[4:], delimiter=",")
            want = level_of_codes(data[:, 0], data[:, 1], 1.0)
        else:
            meta = json.loads(out.with_suffix(".sigmf-meta").read_text())
            said = meta["global"]["tarvex:rms_dbfs"], meta["global"]["tarvex:peak_dbfs"]
            data = np.fromfile(out, dtype="<i2").reshape(-1, 2)
            want = level_of_codes(data[:, 0], data[:, 1], 32767)
        assert abs(said[0] - want[0]) < 0.01 and abs(said[1] - want[1]) < 0.01, (name, said, want)


def designed_markers(n):
    """Four channels: 1 at sample 0 (a restart), 2 a gate, 3 every 10th sample, 4 off."""
    m = np.zeros(n, dtype=np.uint8)
    m[0:3] |= 1
    m[n // 4:n // 2] |= 2
    m[::10] |= 4
    return m


def runs(bits):
    """(start, count) of each run of ones."""
    edges = np.diff(np.concatenate([[0], bits.astype(np.int8), [0]]))
    starts, ends = np.flatnonzero(edges == 1), np.flatnonzero(edges == -1)
    return list(zip(starts.tolist(), (ends - starts).tolist()))


def test_markers_are_stored_where_the_profile_keeps_them(tmp_path):
    import tarvex
    loadmat = pytest.importorskip("scipy.io").loadmat
    jsonschema = pytest.importorskip("jsonschema")
    r = tarvex.Design(symbols=101, oversampling=3).compute()
    n = len(r.samples)
    marks = designed_markers(n)
    # Byte file beside the waveform, tiled with it.
    r.write(tmp_path / "a.bin", profile="vsg-newer", markers=marks)
    k = fewest_repetitions(n, 8, 512)
    np.testing.assert_array_equal(np.fromfile(tmp_path / "a.mkr", dtype=np.uint8), np.tile(marks, k))
    assert (tmp_path / "a.bin").stat().st_size == k * n * 4
    # Low bits of the I word; the codes above them untouched.
    r.write(tmp_path / "b.bin", profile="awg-14bit", markers=marks & 3)
    words = np.fromfile(tmp_path / "b.bin", dtype="<i2").reshape(-1, 2).astype(np.int64)
    k = fewest_repetitions(n, 48, 240)
    np.testing.assert_array_equal(words[:, 0] & 3, np.tile(marks & 3, k))
    assert not np.any(words[:, 1] & 3)
    r.write(tmp_path / "c.bin", profile="awg-14bit")
    np.testing.assert_array_equal(words >> 2, np.fromfile(tmp_path / "c.bin", dtype="<i2").reshape(-1, 2) >> 2)
    # CSV columns and the MAT variable.
    r.write(tmp_path / "d.csv", profile="csv", markers=marks)
    lines = (tmp_path / "d.csv").read_text().splitlines()
    assert lines[3] == "I,Q,m1,m2,m3,m4"
    cols = np.loadtxt(lines[4:], delimiter=",")
    for m in range(4):
        np.testing.assert_array_equal(cols[:, 2 + m], (marks >> m) & 1)
    r.write(tmp_path / "e.mat", profile="mat", markers=marks)
    np.testing.assert_array_equal(loadmat(tmp_path / "e.mat")["markers"][:, 0], marks)
    # SigMF annotations, one per run of each channel, the meta valid.
    r.write(tmp_path / "f.sigmf-data", profile="sigmf-cf32", markers=marks)
    meta = json.loads((tmp_path / "f.sigmf-meta").read_text())
    jsonschema.validate(meta, json.loads((pathlib.Path(__file__).parent / "sigmf_core_schema.json").read_text()))
    for m in range(4):
        got = [(a["core:sample_start"], a["core:sample_count"]) for a in meta["annotations"]
               if a["core:label"] == f"marker {m + 1}"]
        assert got == runs((marks >> m) & 1)
    assert got == [] and (0, 3) in [(a["core:sample_start"], a["core:sample_count"]) for a in meta["annotations"]]


def test_a_profile_that_cannot_keep_a_marker_refuses_and_leaves_the_old_files(tmp_path):
    import tarvex
    r = tarvex.Design(symbols=101, oversampling=3).compute()
    marks = designed_markers(len(r.samples))
    (tmp_path / "a.bin").write_bytes(b"old")
    (tmp_path / "a.mkr").write_bytes(b"old markers")
    for profile, said in (("vsg-pxi", "marker 1, 2, 3, which the profile vsg-pxi cannot store"),
                          ("awg-14bit", "marker 3, which the profile awg-14bit has no bit for")):
        with pytest.raises(ValueError, match=said):
            r.write(tmp_path / "a.bin", profile=profile, markers=marks)
    with pytest.raises(ValueError, match="one byte a sample"):
        r.write(tmp_path / "a.bin", profile="vsg-newer", markers=marks[:-1])
    assert (tmp_path / "a.bin").read_bytes() == b"old"
    assert (tmp_path / "a.mkr").read_bytes() == b"old markers"

"""import tarvex against tarvex-cli and the project's fake instrument."""
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import time

import numpy as np
import pytest

import tarvex

CLI = os.environ.get("TARVEX_CLI", "tarvex-cli")
FAKE = os.environ.get("TARVEX_FAKE", "tarvex-fake-instrument")

# Designs by state-file key, as --set takes them; every random part seeded.
DESIGNS = {
    "preset": {},
    "qam64_rrc": {"m_selectedApskQamModulation": "19", "m_symbolLength": "1000", "m_oversampling": "8",
                  "m_filterAlpha": "0.22"},
    "msk": {"m_modulationType": "1", "m_selectedMfskModulation": "25", "m_symbolLength": "700"},
    "multitone_newman": {"m_modulationType": "2", "m_multitoneNumber": "64", "m_multitonePhase": "2"},
    "impaired": {"m_randomSeed": "7", "m_impairmentsEnable": "true", "m_noiseEnable": "true",
                 "m_noiseLevel": "25", "m_iqGainImbalance": "0.5", "m_frequencyOffset": "1000"},
    "crest": {"m_selectedApskQamModulation": "21", "m_symbolLength": "2000", "m_oversampling": "4",
              "m_crestReductionEnable": "true", "m_crestTarget": "5"},
}


def cli(*args, check=True):
    run = subprocess.run([CLI, *args], capture_output=True, text=True)
    if check:
        assert run.returncode == 0, run.stderr
    return run


def cli_sets(settings):
    out = []
    for key, value in settings.items():
        out += ["--set", f"{key}={value}"]
    return out


def design_of(settings):
    d = tarvex.Design()
    d.set(**settings)
    return d


@pytest.mark.parametrize("name", sorted(DESIGNS))
def test_samples_files_and_figures_equal_the_command_lines(name, tmp_path):
    settings = DESIGNS[name]
    cli(*cli_sets(settings), "--output", str(tmp_path / "cli.sigmf-data"), "--report", str(tmp_path / "cli.json"),
        "--spectrum", str(tmp_path / "cli.csv"))
    r = design_of(settings).compute()
    cli_samples = np.fromfile(tmp_path / "cli.sigmf-data", dtype="<c8")
    assert r.samples.dtype == np.complex128
    np.testing.assert_array_equal(r.samples.astype(np.complex64), cli_samples)
    assert r.figures == json.loads((tmp_path / "cli.json").read_text())
    assert r.sample_rate == pytest.approx(r.figures["sample_rate_hz"], rel=0, abs=0)
    for out in ("py.sigmf-data", "py.csv", "py.json", "py.ARB"):
        r.write(tmp_path / out)
    assert (tmp_path / "py.sigmf-data").read_bytes() == (tmp_path / "cli.sigmf-data").read_bytes()
    assert (tmp_path / "py.csv").read_bytes() == (tmp_path / "cli.csv").read_bytes()
    spectrum = np.loadtxt(tmp_path / "cli.csv", delimiter=",", skiprows=1)
    np.testing.assert_allclose(r.spectrum_hz, spectrum[:, 0], atol=5e-4)
    np.testing.assert_allclose(r.spectrum_db, spectrum[:, 1], atol=5e-4)
    assert (tmp_path / "py.ARB").read_bytes().startswith(r.header.replace("CurrentSettings", "py.ARB").encode())


def test_settings_clamp_and_refuse_as_set_does():
    d = tarvex.Design()
    with pytest.warns(tarvex.ClampWarning, match=r"m_symbolLength=5 taken as 100 \(range 100 to "):
        d.set(m_symbolLength=5)  # below the range: the lowest value, as the window clamps
    assert d.settings["m_symbolLength"] == 100
    for key, value in (("m_symbolLength", "x"), ("m_filterType", 9), ("m_crestTarget", 25),
                       ("m_noiseLevel", float("nan")), ("m_multitonePhase", 7)):
        with pytest.raises(ValueError) as caught:
            d.set(**{key: value})
        text = value if isinstance(value, str) else repr(value)
        run = cli("--set", f"{key}={text}", "--output", "/tmp/never.ARB", check=False)
        assert run.returncode == 2
        assert run.stderr.splitlines()[0] == "tarvex-cli: " + str(caught.value)
    with pytest.raises(KeyError) as caught:
        d.set(m_noSuchKey=1)
    assert "unknown key 'm_noSuchKey'" in str(caught.value)
    with pytest.raises(TypeError):
        d.set(m_symbolLength=[1, 2])
    assert d.settings["m_symbolLength"] == 100  # refusals changed nothing


def test_aliases_name_what_the_window_shows():
    d = tarvex.Design(modulation="64QAM", filter="Root Cosine", alpha=0.22, symbols=10000, symbol_rate=1e6,
                      oversampling=8, data_source="PN15", gray=True)
    s = d.settings
    assert (s["m_modulationType"], s["m_selectedApskQamModulation"]) == (0, 19)
    assert (s["m_filterType"], s["m_filterAlpha"], s["m_symbolLength"]) == (2, 0.22, 10000)
    assert (s["m_symbolRate"], s["m_oversampling"], s["m_grayEnable"]) == (1000000, 8, True)
    assert s["m_selectedDataSourceType"] == 2
    d.set(modulation="MSK")
    assert (d.settings["m_modulationType"], d.settings["m_selectedMfskModulation"]) == (1, 25)
    with pytest.raises(ValueError, match="modulation=99QAM is not a valid value for modulation"):
        d.set(modulation="99QAM")
    assert set(tarvex.aliases()) >= {"modulation", "filter", "alpha", "symbols", "crest_target", "noise_level"}


def test_state_file_round_trip(tmp_path):
    d = design_of(DESIGNS["impaired"])
    d.save_state(tmp_path / "s.ini")
    back = tarvex.Design.from_state_file(tmp_path / "s.ini")
    assert back.settings == d.settings
    np.testing.assert_array_equal(back.compute().samples, d.compute().samples)
    with pytest.raises(FileNotFoundError):
        tarvex.Design.from_state_file(tmp_path / "none.ini")
    (tmp_path / "bad.ini").write_text("[Modulation]\nm_modulationType=9\n")
    with pytest.raises(ValueError, match="m_modulationType"):
        tarvex.Design.from_state_file(tmp_path / "bad.ini")
    with pytest.raises(OSError):
        d.save_state(tmp_path / "missing" / "s.ini")


def test_a_result_stays_as_computed():
    d = tarvex.Design(symbols=200)
    r = d.compute()
    before = r.samples.copy()
    d.set(symbols=400)
    d.compute()
    np.testing.assert_array_equal(r.samples, before)
    assert not r.samples.flags.writeable
    assert r.samples.size == 400  # 200 symbols, 2 samples each
    assert repr(r) == "<tarvex.Result 16QAM, 400 samples at 2000000.0 Hz>"
    assert repr(d) == "tarvex.Design(m_symbolLength=400)"
    assert repr(tarvex.Design()) == "tarvex.Design()"


def test_threads_compute_as_one_by_one():
    names = sorted(DESIGNS)
    alone = {n: design_of(DESIGNS[n]).compute().samples for n in names}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        together = dict(zip(names * 2, pool.map(lambda n: design_of(DESIGNS[n]).compute().samples, names * 2)))
    for n in names:
        np.testing.assert_array_equal(together[n], alone[n])


def test_bad_paths_raise_and_leave_no_file(tmp_path):
    r = tarvex.Design().compute()
    with pytest.raises(ValueError, match="must end in"):
        r.write(tmp_path / "w.txt")
    with pytest.raises(OSError):
        r.write(tmp_path / "no" / "w.ARB")
    (tmp_path / "ro").mkdir()
    os.chmod(tmp_path / "ro", 0o500)
    try:
        if os.geteuid() != 0:  # root writes anyway
            with pytest.raises(OSError):
                r.write(tmp_path / "ro" / "w.sigmf-data")
            assert list((tmp_path / "ro").iterdir()) == []
    finally:
        os.chmod(tmp_path / "ro", 0o700)


class fake_instrument:
    def __init__(self, *options, portmapper=True):
        private = "TARVEX_NETNS" in os.environ and portmapper
        self.process = subprocess.Popen([FAKE, *options, "--portmap-port", "111" if private else "0"],
                                        stdout=subprocess.PIPE, text=True)
        m = re.match(r"ready portmap=(\d+) core=(\d+) socket=(\d+)", self.process.stdout.readline())
        assert m, "the fake instrument did not start"
        self.socket = int(m.group(3))
        if not private and portmapper:
            os.environ["TARVEX_VXI11_PORTMAP_PORT"] = m.group(1)

    @property
    def socket_resource(self):
        return f"TCPIP0::127.0.0.1::{self.socket}::SOCKET"

    def next_download(self):
        for line in self.process.stdout:
            m = re.match(r"download link=(\w+) bytes=(\d+)", line)
            if m:
                return m.group(1), int(m.group(2))
        return None

    def close(self):
        self.process.kill()
        self.process.wait()


def test_download_to_the_fake_instrument(tmp_path):
    fake = fake_instrument("--idn", "Fake,Model,1,1.0")
    try:
        r = tarvex.Design(symbols=300).compute()
        resource = f"TCPIP0::127.0.0.1::{fake.socket}::SOCKET"
        assert tarvex.download(resource, r) == "Fake,Model,1,1.0"
        assert fake.next_download() == ("socket", len(r.header) + 4 * r.samples.size)
        r.write(tmp_path / "w.ARB")
        assert tarvex.download(resource, tmp_path / "w.ARB", timeout_ms=2000) == "Fake,Model,1,1.0"
    finally:
        fake.close()
    with pytest.raises(tarvex.InstrumentError, match="cannot connect"):
        tarvex.download(resource, r, timeout_ms=500)
    assert issubclass(tarvex.InstrumentError, RuntimeError)


def test_imports_in_a_fresh_interpreter_without_a_display():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
    env["PYTHONPATH"] = os.environ.get("TARVEX_PYTHON_PATH", "")
    code = "import tarvex; r = tarvex.Design().compute(); print(r.samples.size, 'keys' in dir(tarvex))"
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["1024", "True"]
    assert "help" not in run.stderr and "platform" not in run.stderr.lower()
    assert "Design" in tarvex.__doc__ and tarvex.Design.compute.__doc__


# Values the rules change: a word on standard error (the command line) or a ClampWarning (the
# module), and a refusal in strict mode; nothing changes then.
CLAMPED = [
    ("m_filterAlpha", 1.5, "m_filterAlpha=1.5 taken as 1 (range 0.01 to 1)"),
    ("m_symbolLength", 0, "m_symbolLength=0 taken as 100 (range 100 to "),
    ("m_oversampling", 33, "m_oversampling=33 taken as 32 (range "),
    ("m_symbolRate", 2**64, "m_symbolRate=18446744073709551616 taken as "),
]


@pytest.mark.parametrize("key,value,note", CLAMPED)
def test_a_changed_value_is_said_and_strict_refuses_it(key, value, note, tmp_path):
    run = cli("--set", f"{key}={value}", "--output", str(tmp_path / "a.ARB"))
    assert note in run.stderr
    strict = cli("--strict", "--set", f"{key}={value}", "--output", str(tmp_path / "b.ARB"), check=False)
    assert strict.returncode == 2 and not (tmp_path / "b.ARB").exists()
    assert "is not a valid value for " + key in strict.stderr
    d = tarvex.Design()
    with pytest.warns(tarvex.ClampWarning) as caught:
        d.set(**{key: value})
    assert note in str(caught[0].message)
    before = d.settings
    fresh = tarvex.Design()
    with pytest.raises(ValueError, match="is not a valid value for " + key):
        fresh.set(strict=True, **{key: value})
    assert fresh.settings == tarvex.Design().settings
    assert issubclass(tarvex.ClampWarning, UserWarning)
    assert d.settings == before


def test_numpy_scalars_are_numbers():
    for symbols in np.arange(200, 203):
        assert tarvex.Design(symbols=symbols).settings["m_symbolLength"] == int(symbols)
    d = tarvex.Design(alpha=np.float32(0.25), gray=np.bool_(True), oversampling=np.int8(4),
                      symbol_rate=np.float64(1e6))
    s = d.settings
    assert (s["m_filterAlpha"], s["m_grayEnable"], s["m_oversampling"], s["m_symbolRate"]) == (0.25, True, 4, 1000000)


def test_one_design_from_several_threads():
    d = tarvex.Design(modulation="64QAM", symbols=3000, oversampling=8)
    alone = d.compute().samples.copy()

    def use(i):
        if i % 3 == 0:
            return d.compute().samples
        if i % 3 == 1:
            d.set(symbols=3000)
            return None
        return d.settings

    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        results = list(pool.map(use, range(30)))
    for r in results[::3]:
        np.testing.assert_array_equal(r, alone)


def test_copies_pickles_equality_and_repr():
    import copy
    import pickle
    d = tarvex.Design(modulation="64QAM", alpha=0.22, symbols=1000, seed=5)
    for other in (copy.copy(d), copy.deepcopy(d), pickle.loads(pickle.dumps(d))):
        assert other == d and other is not d
        assert other.settings == d.settings
        np.testing.assert_array_equal(other.compute().samples, d.compute().samples)
    assert d != tarvex.Design()
    assert repr(d) == ("tarvex.Design(m_symbolLength=1000, m_randomSeed=5, m_selectedApskQamModulation=19, "
                       "m_filterAlpha=0.22)")
    assert eval(repr(d), {"tarvex": tarvex}) == d


def test_paths_as_str_bytes_and_pathlike(tmp_path):
    d = tarvex.Design(symbols=200)
    r = d.compute()
    d.save_state(bytes(tmp_path / "b.ini"))
    assert (tmp_path / "b.ini").is_file()
    odd = os.fsencode(tmp_path) + b"/w\xff.ARB"
    r.write(odd)
    assert os.path.isfile(odd)
    assert b"FileName,w%FF.ARB," in open(odd, "rb").read(200)
    assert tarvex.Design.from_state_file(os.fsencode(tmp_path / "b.ini")) == d
    with pytest.raises(IsADirectoryError, match="it is a directory"):
        tarvex.Design.from_state_file(tmp_path)
    # The command line writes a name that is not UTF-8 under that very name.
    named = os.fsencode(tmp_path) + b"/cli\xfe.ARB"
    run = subprocess.run([CLI, "--set", "m_symbolLength=200", "--output", named], capture_output=True)
    assert run.returncode == 0, run.stderr
    assert open(named, "rb").read() == open(odd, "rb").read().replace(b"w%FF.ARB", b"cli%FE.ARB")


def test_silent_waveforms_raise_and_write_nothing(tmp_path):
    silent = {"m_modulationType": "2", "m_multitoneNotchEnable": "true", "m_multitoneNotchStopFreq": "5000000"}
    with pytest.raises(ValueError, match="silent or not finite"):
        design_of(silent).compute()
    (tmp_path / "old.ARB").write_bytes(b"old")
    (tmp_path / "old.json").write_bytes(b"{}")
    run = cli(*cli_sets(silent), "--output", str(tmp_path / "old.ARB"), "--report", str(tmp_path / "old.json"),
              check=False)
    assert run.returncode == 1 and "silent or not finite" in run.stderr
    assert (tmp_path / "old.ARB").read_bytes() == b"old" and (tmp_path / "old.json").read_bytes() == b"{}"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["old.ARB", "old.json"]


def test_the_seed_of_a_clock_seeded_run_repeats_it(tmp_path):
    noisy = {"m_impairmentsEnable": "true", "m_noiseEnable": "true", "m_noiseLevel": "20"}
    r = design_of(noisy).compute()
    assert r.seed is not None and r.seed > 0
    assert r.figures["random_seed_used"] == str(r.seed)
    again = design_of({**noisy, "m_randomSeed": str(r.seed)}).compute()
    np.testing.assert_array_equal(again.samples, r.samples)
    r.write(tmp_path / "n.sigmf-data")
    meta = json.loads((tmp_path / "n.sigmf-meta").read_text())
    assert meta["global"]["tarvex:random_seed_used"] == str(r.seed)
    clean = tarvex.Design().compute()
    assert clean.seed is None and "random_seed_used" not in clean.figures


def test_figures_are_kept_and_each_access_gets_its_own_dict():
    r = tarvex.Design(symbols=2000, oversampling=8).compute()
    first = r.figures
    first["rms"] = None
    assert r.figures["rms"] is not None and r.figures == r.figures


def test_diagnostics_go_to_standard_error():
    env = dict(os.environ, PYTHONPATH=os.environ.get("TARVEX_PYTHON_PATH", ""))
    code = ("import tarvex\n"
            "try:\n tarvex.Design(m_selectedDataSourceType=5, m_customBits='').compute()\n"
            "except Exception as e:\n pass\n"
            "print('only this')")
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=60)
    assert run.stdout == "only this\n", run.stdout
    assert "Report:" in run.stderr


def test_downloads_to_two_instruments_run_at_once_and_a_timeout_is_the_calls_own():
    slow = fake_instrument("--query-ms", "3000", portmapper=False)
    quick = fake_instrument(portmapper=False)
    try:
        r = tarvex.Design(symbols=300).compute()
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            stalled = pool.submit(tarvex.download, slow.socket_resource, r, timeout_ms=2000)
            time.sleep(0.3)  # the slow one is waiting for its *OPC? now
            t = time.perf_counter()
            assert tarvex.download(quick.socket_resource, r) == "Tarvex Labs,FAKE-SG1,0001,1.0"
            assert time.perf_counter() - t < 1.0
            with pytest.raises(tarvex.InstrumentError, match="timeout after 2.0 s"):
                stalled.result()
        # Only what is configured or was found is listed, not what was downloaded to.
        assert slow.socket_resource not in tarvex.instruments()
    finally:
        slow.close()
        quick.close()
    # A timeout is that call's: the next call has the configured 10 s again.
    medium = fake_instrument("--query-ms", "700", portmapper=False)
    try:
        with pytest.raises(tarvex.InstrumentError, match="timeout after 0.5 s"):
            tarvex.download(medium.socket_resource, r, timeout_ms=500)
        time.sleep(2)  # until the instrument has answered the abandoned queries
        assert tarvex.download(medium.socket_resource, r) == "Tarvex Labs,FAKE-SG1,0001,1.0"  # 2 x 0.7 s
    finally:
        medium.close()


def test_ctrl_c_ends_a_stalled_download_at_once():
    slow = fake_instrument("--query-ms", "20000", portmapper=False)
    try:
        env = dict(os.environ, PYTHONPATH=os.environ.get("TARVEX_PYTHON_PATH", ""))
        code = f"""
import os, signal, threading, time, tarvex
r = tarvex.Design(symbols=300).compute()
threading.Timer(1.0, lambda: os.kill(os.getpid(), signal.SIGINT)).start()
t = time.perf_counter()
try:
    tarvex.download({slow.socket_resource!r}, r, timeout_ms=30000)
except KeyboardInterrupt:
    print("interrupted after", round(time.perf_counter() - t - 1.0, 2))
"""
        run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=60)
        assert run.returncode == 0, run.stderr
        words = run.stdout.split()
        assert words[:2] == ["interrupted", "after"], run.stdout
        assert float(words[2]) < 0.5
    finally:
        slow.close()


@pytest.mark.parametrize("modulation", ["MSK", "4FSK"])
def test_the_fsk_seam_offset_is_reported_and_closes_the_loop(modulation):
    r = tarvex.Design(modulation=modulation, symbols=333, oversampling=8).compute()
    n, fs = r.samples.size, r.sample_rate
    offset = r.figures["fsk_seam_offset_hz"]
    assert abs(offset) <= fs / (2 * (n - 1)) * (1 + 1e-12)
    # With the offset the looped phase steps no further at the seam than anywhere inside.
    steps = np.angle(r.samples[1:] * np.conj(r.samples[:-1]))
    seam = np.angle(r.samples[0] * np.conj(r.samples[-1]))
    assert abs(seam) <= np.max(np.abs(steps)) * 1.01

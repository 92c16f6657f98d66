/*
 * Runs the tarvex-cli program as a separate process and checks what a caller sees of it: the exit
 * code, both output streams and the files it writes. No expected waveforms are stored: where bytes
 * are compared with the engine, the test builds the same design in an in-process view model,
 * computes it and compares the two. The files a run writes go to a temporary directory of the
 * test's own. Exit code 2 stands for a refused command line, 1 for one that was understood but
 * whose work failed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "../view_model/vm_test_util.h"

namespace {

struct run_t {
    int code = -1;
    QString out;
    QString err;
};

run_t run_cli(const QStringList& args)
{
    QProcess p;
    p.start(TARVEX_CLI_PATH, args);
    // Blocks for up to two minutes without needing an event loop; QProcess goes on draining both
    // pipes meanwhile, so a talkative child does not stall on a full one.
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A file that cannot be opened reads as empty, so a missing result shows up as a failed comparison
// against the expected content.
QByteArray read_all(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST(cli, usage_and_failures)
{
    const run_t help = run_cli({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith("usage: tarvex-cli"));

    // One list for each way to get the command line wrong: no arguments, an unknown option, an
    // option without its value, an unsupported file ending, a --set without "=", and an unknown
    // key. Standard output must stay empty, so a script that parses it does not take a refusal for
    // a result.
    for (const QStringList& args : {QStringList{}, QStringList{"--bogus"}, QStringList{"--output"},
                                    QStringList{"--output", "x.txt"}, QStringList{"--set", "noequals", "--output", "a.ARB"},
                                    QStringList{"--set", "m_nothing=1", "--output", "a.ARB"}}) {
        const run_t r = run_cli(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("usage: tarvex-cli")) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }

    QTemporaryDir dir;
    // From here the command lines are well formed and the work itself fails, hence 1 and not 2.
    const run_t missing = run_cli({"--state", dir.filePath("none.ini"), "--output", dir.filePath("a.ARB")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("none.ini"));
    // The parent directory does not exist, which makes the write fail whatever rights the user
    // running the tests has.
    const run_t unwritable = run_cli({"--output", dir.filePath("no_dir/a.ARB")});
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_TRUE(unwritable.err.contains("cannot write"));
}

TEST(cli, state_file_gives_the_same_bytes_as_the_window)
{
    QTemporaryDir dir;
    test_vm_t vm;
    vm.preset();
    vm.set_apsk_qam_modulation(19);
    vm.set_symbol_length(1234);
    vm.set_oversampling(4);
    vm.set_filter_alpha(0.35);
    vm.set_data_source_type(2);  // PN15
    compute(vm);
    ASSERT_TRUE(vm.save_app_state_to(dir.filePath("s.ini")));
    const QString out = dir.filePath("same.ARB");
    const run_t r = run_cli({"--state", dir.filePath("s.ini"), "--output", out, "--spectrum", dir.filePath("s.csv")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The file name is a field of the header, so the view model must be given the same base name
    // as --output; any other name would make the bytes differ.
    EXPECT_EQ(read_all(out), vm.build_waveform_file("same.ARB"));
    // 1234 symbols at 4 samples each are 4936 samples, and 1 Msym/s times 4 is the 4 MHz rate.
    EXPECT_TRUE(r.out.startsWith("samples 4936 sample_rate 4000000.000 rms "));
    EXPECT_EQ(r.out.count('\n'), 1);

    const QList<QByteArray> lines = read_all(dir.filePath("s.csv")).split('\n');
    EXPECT_EQ(lines.first(), "frequency_hz,level_db");
    EXPECT_EQ(lines.size(), 4936 + 2);  // header, one line a sample, final empty piece
    // Bin k stands on line k + 1 at (k - 2468) * 4e6 / 4936, so the table starts at minus half the
    // sample rate: bin 0 gives -2000000.
    EXPECT_TRUE(lines.at(1).startsWith("-2000000.000,"));
    EXPECT_TRUE(lines.at(4936).startsWith("1999189.627,"));  // (4935 - 2468) * 4e6 / 4936

    // A design whose deviation is valid only at its own oversampling comes back whole.
    vm.set_modulation_type(1);
    vm.set_mfsk_modulation(26);
    // The oversampling goes before the deviation because the deviation's limit depends on it; in
    // the reverse order the design could end up with another deviation than 5e6.
    vm.set_oversampling(8);
    vm.set_fsk_deviation(5e6);
    compute(vm);
    ASSERT_TRUE(vm.save_app_state_to(dir.filePath("fsk.ini")));
    const run_t fsk = run_cli({"--state", dir.filePath("fsk.ini"), "--output", dir.filePath("fsk.ARB")});
    ASSERT_EQ(fsk.code, 0) << fsk.err.toStdString();
    EXPECT_EQ(read_all(dir.filePath("fsk.ARB")), vm.build_waveform_file("fsk.ARB"));

    // --set applies through the same rules: an odd ratio for OQPSK is refused.
    const run_t set = run_cli({"--set", "m_selectedApskQamModulation=4", "--set", "m_oversampling=5", "--output",
                               dir.filePath("o.bin")});
    ASSERT_EQ(set.code, 0);
    EXPECT_TRUE(read_all(dir.filePath("o.bin")).contains(",ModulationType,OQPSK,"));
    // The refused 5 leaves a ratio of 2, and the run still succeeds. The commas on both sides make
    // this match a whole field, so a value such as 20 would not pass.
    EXPECT_TRUE(read_all(dir.filePath("o.bin")).contains(",OverSampling,2,"));
}

TEST(cli, sigmf_recording_matches_the_engine)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("rec.sigmf-data");
    const run_t r = run_cli({"--set", "m_modulationType=1", "--set", "m_selectedMfskModulation=26", "--output", data});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument meta = QJsonDocument::fromJson(read_all(dir.filePath("rec.sigmf-meta")), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject global = meta.object().value("global").toObject();
    EXPECT_EQ(global.value("core:datatype").toString(), "cf32_le");
    EXPECT_EQ(global.value("core:version").toString(), "1.0.0");
    EXPECT_TRUE(global.value("core:description").toString().contains("4FSK"));
    EXPECT_EQ(global.value("tarvex:modulation").toString(), "4FSK");
    // The default of -1 tells a missing key from a real 0.
    EXPECT_EQ(meta.object().value("captures").toArray().at(0).toObject().value("core:sample_start").toInt(-1), 0);

    test_vm_t vm;
    vm.preset();
    vm.set_modulation_type(1);
    vm.set_mfsk_modulation(26);
    compute(vm);
    const double fs = global.value("core:sample_rate").toDouble();
    // Compared exactly: the rate has to survive the trip through JSON text without losing a digit.
    EXPECT_EQ(fs, vm.get_sample_rate());
    const QByteArray bytes = read_all(data);
    const double duration = vm.m_symbolLength.value / static_cast<double>(vm.m_symbolRate.value);
    // A cf32_le sample is two 4-byte floats, hence the division by 8. The count must also agree
    // with the design's duration, symbols divided by symbol rate, at the rate the meta file
    // states.
    ASSERT_EQ(bytes.size() / 8, qRound64(fs * duration));
    // Has to be an ASSERT: the loop below indexes the file's bytes by the engine's sample count
    // and would read past their end if the file were shorter.
    ASSERT_EQ(static_cast<size_t>(bytes.size() / 8), vm.m_iqData.size());
    for (size_t i = 0; i < vm.m_iqData.size(); ++i) {
        float iq[2];
        std::memcpy(iq, bytes.constData() + 8 * i, 8);
        // The engine's doubles are narrowed to float before comparing, so exact equality is the
        // right test and no tolerance is needed.
        ASSERT_EQ(iq[0], static_cast<float>(vm.m_iqData[i].real())) << i;
        ASSERT_EQ(iq[1], static_cast<float>(vm.m_iqData[i].imag())) << i;
    }
}

TEST(cli, refuses_what_would_overwrite_or_wrap)
{
    QTemporaryDir dir;
    QFile state(dir.filePath("st.ini"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write("[DataSource]\nm_symbolLength=200\n");
    state.close();
    const QString st = dir.filePath("st.ini"), a = dir.filePath("a.ARB");
    // The copy ends in .csv so that it passes the check of the ending and reaches the check for a
    // file named twice.
    QFile::copy(st, dir.filePath("st.csv"));
    QFile::link(dir.filePath("st.csv"), dir.filePath("link.csv"));
    struct row { QStringList args; const char* says; };
    // The "named twice" rows spell one file in two ways, through "/./" and through a link, so
    // comparing the paths as plain text would miss both. The value rows cover text, an exponent in
    // an integer, codes outside their list, and a number that is not finite.
    const row rows[] = {
        {{"--state", st, "--spectrum", st}, "--spectrum must end in .csv"},
        {{"--state", dir.filePath("st.csv"), "--spectrum", dir.path() + "/./st.csv"}, "named twice"},
        {{"--state", dir.filePath("st.csv"), "--spectrum", dir.filePath("link.csv")}, "named twice"},
        {{"--output", a, "--spectrum", a}, "--spectrum must end in .csv"},
        {{"--output", dir.filePath("x.sigmf-data"), "--spectrum", dir.filePath("x.sigmf-meta")}, "must end in .csv"},
        {{"--set", "m_symbolLength=abc", "--output", a}, "m_symbolLength=abc is not a valid value"},
        {{"--set", "m_symbolLength=1e4", "--output", a}, "m_symbolLength=1e4 is not a valid value"},
        {{"--set", "m_filterType=5", "--output", a}, "m_filterType=5 is not a valid value"},
        {{"--set", "m_selectedApskQamModulation=24", "--output", a}, "is not a valid value"},
        {{"--set", "m_fskDeviation=nan", "--output", a}, "is not a valid value"},
        {{"--bogus", "1"}, "unknown option '--bogus'"},
    };
    for (const row& r : rows) {
        const run_t res = run_cli(r.args);
        EXPECT_EQ(res.code, 2) << r.args.join(' ').toStdString();
        EXPECT_TRUE(res.err.contains(r.says)) << res.err.toStdString();
    }
    // The first row named this file as its own spectrum output; had it been opened for writing
    // before the refusal, it would be empty now.
    EXPECT_EQ(read_all(st), "[DataSource]\nm_symbolLength=200\n");  // untouched

    // Beyond the type's range clamps like the window's boxes, never wraps.
    const run_t big = run_cli({"--set", "m_symbolRate=5000000000", "--output", a});
    ASSERT_EQ(big.code, 0) << big.err.toStdString();
    // 5000000000 does not fit in 32 bits: wrapped it would be 705032704, a plausible rate that
    // nobody would notice. The clamp gives the upper limit instead.
    EXPECT_TRUE(read_all(a).contains(",SymbolRate,4000000000,"));
}

TEST(cli, sigmf_is_all_or_nothing_and_silence_is_not_success)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("r.SIGMF-DATA");
    ASSERT_EQ(run_cli({"--output", data}).code, 0);
    EXPECT_TRUE(QFileInfo(dir.filePath("r.sigmf-meta")).isFile());  // lower-case meta beside any case
    const QByteArray before = read_all(data);
    QFile::remove(dir.filePath("r.sigmf-meta"));
    // A directory that holds the meta file's name blocks the write without relying on file
    // permissions.
    QDir(dir.path()).mkdir("r.sigmf-meta");  // the meta file cannot be written
    // The length is set so that newly written data would differ from the recording already there.
    const run_t failed = run_cli({"--set", "m_symbolLength=300", "--output", data});
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(read_all(data), before);  // the old recording is kept whole

    // A notch that removes every tone: written, but not a success.
    const run_t silent = run_cli({"--set", "m_modulationType=2", "--set", "m_multitoneNotchEnable=true", "--set",
                                  "m_multitoneNotchStopFreq=5000000", "--output", dir.filePath("s.ARB")});
    EXPECT_EQ(silent.code, 1);
    EXPECT_TRUE(silent.err.contains("silent or not finite"));
    // A custom point that is not a number is refused: the previous constellation stays.
    const run_t nan = run_cli({"--set", "m_customConstellationData=0,1+0j,1,nan", "--set", "m_modulationType=3",
                               "--output", dir.filePath("n.ARB")});
    // Just the message is checked here; the exit code is left open.
    EXPECT_TRUE(nan.err.contains("Custom constellation refused")) << nan.err.toStdString();
}


TEST(cli, report_holds_the_quality_figures)
{
    QTemporaryDir dir;
    const run_t r = run_cli({"--report", dir.filePath("q.json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(" obw_hz "));
    // The text must begin with "0.", so this asks for an EVM below 1 %, the same bound as
    // rms_percent has in the JSON report below.
    EXPECT_TRUE(r.out.contains(" evm_pct 0.")) << r.out.toStdString();
    QJsonParseError error;
    const QJsonObject q = QJsonDocument::fromJson(read_all(dir.filePath("q.json")), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_TRUE(q.value("valid").toBool());
    EXPECT_GT(q.value("crest_factor_db").toDouble(), 0.0);
    // Root Cosine 0.5 at 1 Msym/s: 99 % of the power within the 1.5 MHz the pulse occupies.
    EXPECT_GT(q.value("occupied_bandwidth_hz").toDouble(), 1.0e6);
    EXPECT_LE(q.value("occupied_bandwidth_hz").toDouble(), 1.5e6);
    EXPECT_EQ(q.value("evm").toObject().value("symbol_errors").toDouble(), 0.0);
    EXPECT_LT(q.value("evm").toObject().value("rms_percent").toDouble(), 1.0);
    const QJsonArray table = q.value("ccdf_table").toArray();
    // Without a minimum size the loop below could pass by comparing nothing.
    ASSERT_GT(table.size(), 10);
    // A CCDF gives the share of samples above a level, so from row to row it may stay equal or
    // fall but not rise.
    for (int i = 1; i < table.size(); ++i)
        EXPECT_LE(table[i].toObject().value("share").toDouble(), table[i - 1].toObject().value("share").toDouble());
    EXPECT_EQ(run_cli({"--report", dir.filePath("q.txt")}).code, 2);
}

TEST(cli, a_refused_state_file_fails_with_its_reason)
{
    QTemporaryDir dir;
    // The QFile closes as the lambda returns, so the bytes are on disk before another process
    // opens the file.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    };
    write("foreign.ini", "[Other]\nkey=value\n");
    write("code.ini", "[DataSource]\nm_selectedDataSourceType=42\n");
    write("part.ini", "[DataSource]\nm_symbolLength=300\n");
    const std::pair<const char*, const char*> refused[] = {
        {"foreign.ini", "is not a Tarvex state file"},
        {"code.ini", "m_selectedDataSourceType=42 is not a valid value"},
    };
    for (const auto& [name, why] : refused) {
        const run_t r = run_cli({"--state", dir.filePath(name), "--output", dir.filePath("a.ARB")});
        // A bad value inside a state file exits with 1, whereas a bad value given by --set exits
        // with 2, because here the command line itself is in order.
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_TRUE(r.err.contains("cannot recall") && r.err.contains(why)) << r.err.toStdString();
        // The refusal must come before any output is created, or a caller could pick up a waveform
        // of the wrong design.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.ARB")));
    }
    // A file that lacks settings is used, and says which it lacked.
    const run_t part = run_cli({"--state", dir.filePath("part.ini"), "--output", dir.filePath("p.ARB")});
    EXPECT_EQ(part.code, 0);
    EXPECT_TRUE(part.err.contains("warning:") && part.err.contains("m_filterType")) << part.err.toStdString();
    // 300 symbols at the default 2 samples each.
    EXPECT_TRUE(part.out.startsWith("samples 600 ")) << part.out.toStdString();
}

TEST(cli, a_state_file_with_a_ten_million_bit_pattern_is_recalled)
{
    QTemporaryDir dir;
    QByteArray bits(10'000'000, '0');
    // Every seventh bit is set, so the pattern is not constant.
    for (int i = 0; i < bits.size(); i += 7)
        bits[i] = '1';
    QFile f(dir.filePath("big.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The pattern makes one line of about 10 MB, while the design asks for just 1000 symbols: the
    // load is on reading the file, not on making the signal.
    f.write("[DataSource]\nm_selectedDataSourceType=6\nm_symbolLength=1000\nm_customBits=" + bits + "\n");
    // Closing flushes the buffer; the other process would otherwise see a cut-off pattern.
    f.close();
    const run_t r = run_cli({"--state", dir.filePath("big.ini"), "--output", dir.filePath("big.ARB")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("samples 2000 ")) << r.out.toStdString();
    EXPECT_FALSE(r.err.contains("cannot recall")) << r.err.toStdString();
}

TEST(cli, impaired_state_gives_the_window_bytes_and_reports_what_it_measured)
{
    QTemporaryDir dir;
    test_vm_t vm;
    vm.preset();
    vm.set_symbol_length(2000);
    vm.set_impairments_enable(true);
    vm.set_noise_enable(true);
    vm.set_noise_reference(1);
    // Code 1 is Es/N0, the ratio per symbol, which lets the measured MER be held against the same
    // 30 dB further down.
    vm.set_noise_level(30);
    vm.set_iq_gain_imbalance(0.6);
    vm.set_q_offset(2);
    // 2000 symbols at 2 samples give 4000 samples, so the grid step is 2 MS/s / 4000 = 500 Hz and
    // -7000 is exactly -14 steps; a value between steps could not be expected back unchanged.
    vm.set_frequency_offset(-7000);
    vm.set_phase_noise_enable(true);
    // The noise has to be the same in both processes for the bytes to match, so the seed is fixed.
    // It is also above 2^53, where a double no longer holds every integer.
    vm.set_random_seed(12345678901234567ULL);
    compute(vm);
    ASSERT_TRUE(vm.save_app_state_to(dir.filePath("imp.ini")));
    const QString out = dir.filePath("imp.ARB");
    const QString report = dir.filePath("imp.json");
    const run_t r = run_cli({"--state", dir.filePath("imp.ini"), "--output", out, "--report", report});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(read_all(out), vm.build_waveform_file("imp.ARB"));
    const QJsonObject imp = QJsonDocument::fromJson(read_all(report)).object().value("impairments").toObject();
    const QJsonObject set = imp.value("set").toObject(), measured = imp.value("measured").toObject();
    EXPECT_EQ(set.value("frequency_offset_hz").toDouble(), -7000.0);  // 2 MS/s / 4 000 samples: on the grid
    // Read as a string because a JSON number taken as a double would turn this seed into
    // 12345678901234568.
    EXPECT_EQ(set.value("random_seed").toString(), "12345678901234567");
    EXPECT_NEAR(measured.value("frequency_offset_hz").toDouble(), -7000.0, 1e-6);
    // Measured on a noisy signal, so there is some room: 0.6 dB may read as 0.5 to 0.7, and 2 % as
    // 1.7 to 2.3.
    EXPECT_NEAR(measured.value("gain_imbalance_db").toDouble(), 0.6, 0.1);
    EXPECT_NEAR(measured.value("q_offset_pct").toDouble(), 2.0, 0.3);
    EXPECT_NEAR(measured.value("mer_db").toDouble(), 30.0, 1.5);  // phase noise costs a little

    // Bad values name their key and exit 2, as every other key does.
    for (const char* bad : {"m_phaseNoiseProfile=1000:-80;10:-90", "m_noiseLevel=inf", "m_noiseReference=7",
                            "m_randomSeed=-1"}) {
        const run_t b = run_cli({"--set", bad, "--output", out});
        EXPECT_EQ(b.code, 2) << bad;
        // The part before "=" is the key, so "m_noiseLevel=inf" must produce a message that
        // contains "m_noiseLevel".
        EXPECT_TRUE(b.err.contains(QString(bad).section('=', 0, 0))) << b.err.toStdString();
    }
}

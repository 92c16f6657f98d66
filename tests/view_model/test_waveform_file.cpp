#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>

#include "vm_test_host.h"
#include "vm_test_util.h"
#include "vm_waveform_file.h"

namespace {

// Takes ints so that values such as 0xFF can be listed without a narrowing error where char is
// signed; the cast keeps the low eight bits.
QByteArray bytes_of(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// header_end gives the index of the header's last byte, the comma after IQData, so the + 1 keeps
// that comma and the rest of the file is pure sample data. Latin-1 maps each byte to one
// character, so the string's length equals the header's byte count and can be subtracted from the
// file size.
QString header_of(const QByteArray& file)
{
    return QString::fromLatin1(file.left(vm_waveform_file_t::header_end(file) + 1));
}

}  // namespace

TEST(waveform_file, preset_header_reads_like_the_reference)
{
    test_vm_t vm;
    vm.preset();
    compute(vm);
    const QByteArray file = vm.build_waveform_file("a.ARB");
    const QString expect =
        "FileType,IQ,Version,2.0,FileName,a.ARB,DataSourceType,PN9,SymbolLength,512,SymbolRate,1000000,"
        "ModulationType,16QAM,FilterType,Root Cosine,FilterBandwidth,0,FilterAlpha,0.5,FilterLength,32,"
        "OverSampling,2,ActualSampleLength,512,SampleRate,2000000.000000,RMS,";
    // Must be an ASSERT: the next line cuts the header at the length of this prefix, which means
    // nothing if the prefix did not match.
    ASSERT_TRUE(file.startsWith(expect.toLatin1()));
    const QString rest = header_of(file).mid(expect.size());
    EXPECT_TRUE(rest.endsWith(",DataLength,1024,IQData,")) << rest.toStdString();
    const QString rms = rest.section(',', 0, 0);
    // The RMS value depends on the computed samples, so its format is checked instead of its
    // digits: 15 places after the point.
    EXPECT_EQ(rms.section('.', 1).size(), 15);
    // 512 symbols at 2 samples each give 1024 samples, and 4 bytes per sample make 4096.
    EXPECT_EQ(file.size() - header_of(file).size(), 4096);
}

// The code for x is x * 32768 - 1, rounded with halves going up and clamped to the 16-bit range.
// So 0.5 gives 16384 - 1 = 16383, -1.0 gives -32769 and is clamped to -32768, and 1/65536 gives
// -0.5, which rounds up to 0. NaN is coded like silence, as -1.
TEST(waveform_file, sample_coding)
{
    struct row { double x; int n; };
    const row rows[] = {
        {0.0, -1},
        {0.5, 16383},
        {0.89996337890625, 29489},
        {-0.89996337890625, -29491},
        {1.0, 32767},
        {1.5, 32767},
        {-1.0, -32768},
        {-2.0, -32768},
        {1.0 / 65536, 0},
        {NAN, -1},
        // Halves round up, negative ones too (towards +infinity): the files' coding since the first.
        {-1.0 / 65536, -1},
        {-3.0 / 65536, -2},
        {3.0 / 65536, 1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(vm_waveform_file_t::encode_component(r.x), r.n) << r.x;
    EXPECT_EQ(vm_waveform_file_t::encode_samples({{0.0, 0.5}}), bytes_of({0xFF, 0xFF, 0xFF, 0x3F}));

    // Near both ends every stored value stays within one step of x * 32768 - 1, clamped:
    // never a wrap to the other sign.
    for (int k = -4000; k <= 4000; ++k) {
        for (double end : {-1.0, 1.0}) {
            // Sweeps 0.0004 to either side of full scale, about 13 codes, so both the clamped and
            // the unclamped side of each end are covered.
            const double x = end + k * 1e-7;
            const double want = std::max(-32768.0, std::min(32767.0, x * 32768.0 - 1.0));
            EXPECT_LE(std::abs(vm_waveform_file_t::encode_component(x) - want), 1.0) << x;
        }
    }
    // Decoding is (n + 1) / 32768, the inverse of the coding: -1 returns to exactly zero, and
    // 29489 to 29490 / 32768.
    EXPECT_EQ(vm_waveform_file_t::decode_component(-1), 0.0);
    EXPECT_EQ(vm_waveform_file_t::decode_component(29489), 0.89996337890625);

    // A short last group reads its missing bytes as zero.
    const auto samples = vm_waveform_file_t::decode_samples(bytes_of({0xFF, 0xFF, 0xFF, 0x3F, 0x01, 0x02, 0x03}), 0);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0], lib_cplx_t(0.0, 0.5));
    // Bytes 01 02 make I = 0x0201 and the lone 03 is the low byte of Q, its high byte read as
    // zero, so Q = 3.
    EXPECT_EQ(samples[1], lib_cplx_t((0x0201 + 1) / 32768.0, (3 + 1) / 32768.0));
}

TEST(waveform_file, header_number_formats_and_optional_keys)
{
    test_vm_t vm;
    vm.preset();
    vm.set_modulation_type(1);
    vm.set_mfsk_modulation(26);
    vm.set_fsk_deviation(123456.789);
    vm.set_data_source_type(4);
    // A comma inside the file name would split the field, so it is dropped. Nothing has been
    // computed yet, which is why RMS and DataLength are zero below, and the deviation is written
    // as a whole number: 123456.789 becomes 123457.
    const QString header = vm.build_waveform_header("with,comma.ARB");
    EXPECT_TRUE(header.contains(",FileName,withcomma.ARB,DataSourceType,PRBS31,"));
    EXPECT_TRUE(header.contains(",ModulationType,4FSK,FskDeviation,123457,FilterType,Root Cosine,")) << header.toStdString();
    EXPECT_TRUE(header.contains(",RMS,0.000000000000000,DataLength,0,IQData,"));

    // FskDeviation belongs to the FSK family alone: here FilterType follows directly after the
    // modulation name.
    vm.set_modulation_type(2);
    EXPECT_TRUE(vm.build_waveform_header("m.bin").contains(",ModulationType,Multitone2,FilterType,"));
    EXPECT_TRUE(vm.build_waveform_header("m.bin").contains(",SampleRate,10000000.000000,"));
    // Latin-1 as it is; beyond it, and bytes of a name that are not UTF-8, as %XX escapes.
    EXPECT_TRUE(vm.build_waveform_file("\u00e9\u4e2d.ARB").contains(",FileName,\xe9%E4%B8%AD.ARB,"));
    // FF can never occur in UTF-8 and E4 B8 is a three-byte character cut short, so each of those
    // bytes is escaped; C3 A9 is a valid character that Latin-1 has, so it stays.
    EXPECT_EQ(vm_waveform_file_t::header_file_name("a\xff\xc3\xa9\xe4\xb8.ARB"), QString("a%FF\u00e9%E4%B8.ARB"));
    // The first four bytes are one valid character beyond Latin-1; ED A0 80 encodes a surrogate,
    // which UTF-8 forbids. Passing the result on to the builder also shows that the percent signs
    // are not escaped a second time.
    EXPECT_TRUE(vm.build_waveform_file(vm_waveform_file_t::header_file_name("\xf0\x9f\x93\xa1\xed\xa0\x80.bin"))
                    .contains(",FileName,%F0%9F%93%A1%ED%A0%80.bin,"));
}

TEST(waveform_file, round_trips_per_family)
{
    struct row { const char* name; std::function<void(vm_main_t&)> design; };
    const row rows[] = {
        {"qam", [](vm_main_t& vm) { vm.set_apsk_qam_modulation(19); vm.set_data_source_type(4); }},
        {"fsk", [](vm_main_t& vm) { vm.set_modulation_type(1); vm.set_mfsk_modulation(27); vm.set_fsk_deviation(250000); }},
        {"multitone", [](vm_main_t& vm) { vm.set_modulation_type(2); vm.set_multitone_sample_rate(20e6); }},
        {"oqpsk", [](vm_main_t& vm) { vm.set_apsk_qam_modulation(4); vm.set_filter_type(4); vm.set_symbol_length(300); }},
    };
    for (const auto& r : rows) {
        test_vm_t a;
        a.preset();
        // Applied after preset, which would otherwise overwrite the row's choices.
        r.design(a);
        compute(a);
        const QByteArray file = a.build_waveform_file("x.ARB");
        test_vm_t b;
        vm_waveform_file_t::import_bytes(b, file);
        EXPECT_EQ(b.m_modulationType, a.m_modulationType) << r.name;
        EXPECT_EQ(b.m_selectedDataSourceType, a.m_selectedDataSourceType) << r.name;
        // The file names one modulation: the other family's choice is not carried.
        if (a.m_modulationType == 0) {
            EXPECT_EQ(b.m_selectedApskQamModulation, a.m_selectedApskQamModulation) << r.name;
        }
        if (a.m_modulationType == 1) {
            EXPECT_EQ(b.m_selectedMfskModulation, a.m_selectedMfskModulation) << r.name;
            EXPECT_EQ(b.m_fskDeviation.value, a.m_fskDeviation.value) << r.name;
        }
        EXPECT_EQ(b.m_symbolLength.value, a.m_symbolLength.value) << r.name;
        EXPECT_EQ(b.m_symbolRate.value, a.m_symbolRate.value) << r.name;
        EXPECT_EQ(b.m_filterType, a.m_filterType) << r.name;
        EXPECT_EQ(b.m_filterAlpha.value, a.m_filterAlpha.value) << r.name;
        EXPECT_EQ(b.m_filterLength.value, a.m_filterLength.value) << r.name;
        EXPECT_EQ(b.m_oversampling.value, a.m_oversampling.value) << r.name;
        EXPECT_EQ(b.get_sample_rate(), a.get_sample_rate()) << r.name;
        ASSERT_EQ(b.m_iqData.size(), a.m_iqData.size()) << r.name;
        double worst = 0;
        for (size_t i = 0; i < a.m_iqData.size(); ++i)
            worst = std::max(worst, std::abs(a.m_iqData[i] - b.m_iqData[i]));
        // Rounding costs at most half a step per component, but -1.0 is clamped and comes back a
        // whole step off. One step on both components is 1.41 steps of distance, still under the
        // limit.
        EXPECT_LE(worst, 1.5 / 32768) << r.name;
        EXPECT_TRUE(b.m_blinkState);
    }

    test_vm_t custom;
    custom.preset();
    custom.set_custom_constellation({{0, {1, 0}}, {1, {-1, 0}}});
    custom.set_custom_constellation_name("Mine");
    custom.set_modulation_type(3);
    EXPECT_TRUE(custom.build_waveform_header("c.ARB").contains(",ModulationType,Mine,"));
    test_vm_t back;
    // Starts in another family, so the 0 expected below must come from the import: the name "Mine"
    // matches no built-in modulation, and the import falls back to the first family and its entry
    // 0.
    back.set_modulation_type(1);
    vm_waveform_file_t::import_bytes(back, custom.build_waveform_file("c.ARB"));
    EXPECT_EQ(back.m_modulationType, 0);
    EXPECT_EQ(back.m_selectedApskQamModulation, 0);
}

TEST(waveform_file, headerless_garbage_and_truncated_files)
{
    test_vm_t vm;
    vm_waveform_file_t::import_bytes(vm, bytes_of({0xFF, 0xFF, 0xFF, 0x3F}));
    ASSERT_EQ(vm.m_iqData.size(), 1u);  // no header: samples from byte 0
    EXPECT_EQ(vm.m_iqData[0], lib_cplx_t(0.0, 0.5));

    vm_waveform_file_t::import_bytes(vm, "FileType,IQ,SymbolLength,abc,FilterType,Nonsense,OverSampling,,Mystery,IQData,");
    EXPECT_EQ(vm.m_symbolLength.value, 100u);  // unreadable: 0, clamped
    EXPECT_EQ(vm.m_filterType, 0);
    EXPECT_TRUE(vm.m_iqData.empty());

    // Non-finite and oversized numbers must get through the import without stopping it. The single
    // byte after the header still makes one sample, padded with zeros.
    vm_waveform_file_t::import_bytes(vm, "FilterAlpha,nan,FilterLength,inf,SymbolRate,99999999999,IQData,\x01");
    ASSERT_EQ(vm.m_iqData.size(), 1u);
    // Empty input replaces the sample left by the previous import with none.
    vm_waveform_file_t::import_bytes(vm, QByteArray());
    EXPECT_TRUE(vm.m_iqData.empty());

    QTemporaryDir dir;
    test_vm_t reader;
    reader.import_waveform_file(dir.filePath("missing.ARB"));
    EXPECT_TRUE(reader.m_iqData.empty());
}

TEST(waveform_file, failed_write_leaves_the_target_unchanged)
{
    QTemporaryDir dir;
    test_vm_t vm;
    vm.preset();
    compute(vm);
    const QString path = dir.filePath("keep.ARB");
    ASSERT_TRUE(vm.export_waveform_data_to(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The name inside the header is the bare file name, without the folder, so the same bytes can
    // be rebuilt from "keep.ARB".
    EXPECT_EQ(file.readAll(), vm.build_waveform_file("keep.ARB"));
    file.close();

    // A plain file standing where the path needs a folder makes the write fail on every platform,
    // without relying on permissions.
    QFile blocker(dir.filePath("not_a_dir"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("x");
    blocker.close();
    EXPECT_FALSE(vm.export_waveform_data_to(dir.filePath("not_a_dir/out.ARB")));
    EXPECT_FALSE(vm.export_waveform_data_to(dir.path()));  // a folder
    QFile again(dir.filePath("not_a_dir"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "x");
}

// Recall reads a waveform file's header only: a file of gigabytes recalls at once, and a
// file without a header leaves the settings alone.
TEST(waveform_file, recall_reads_the_header_only)
{
    QTemporaryDir dir;
    test_vm_t saved;
    saved.preset();
    saved.set_symbol_length(4321);
    saved.set_apsk_qam_modulation(PLIB_CONST_8PSK);
    const QString big = dir.filePath("big.ARB");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(saved.build_waveform_header("big.ARB").toLatin1());
        // The cast comes before the shift because 2 << 30 does not fit in a 32-bit int. The
        // enclosing block closes the file, so the header is on disk before the recall.
        ASSERT_TRUE(f.resize(qint64(2) << 30));  // 2 GiB of samples, sparse on disk
    }
    test_vm_t vm;
    vm.preset();
    QElapsedTimer t;
    t.start();
    vm.recall_app_state_from(big);
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(vm.m_symbolLength.value, 4321u);
    EXPECT_EQ(vm.m_selectedApskQamModulation, PLIB_CONST_8PSK);

    QFile raw(dir.filePath("raw.bin"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(QByteArray(4000, '\x11'));
    raw.close();
    test_host_t host;
    // Attached only now, so the single message counted below belongs to the raw file and not to
    // the recall before it.
    vm.set_host(&host);
    vm.recall_app_state_from(dir.filePath("raw.bin"));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains("has no waveform header"));
    // Still the length recalled from big.ARB: the refused file changed nothing.
    EXPECT_EQ(vm.m_symbolLength.value, 4321u);
}

// A one-tone multitone reaches full scale near -1.0: every 16-bit component of its file
// codes the computed (float) sample within one step, none flips sign.
TEST(waveform_file, multitone_full_scale_codes_like_the_samples)
{
    test_vm_t vm;
    vm.preset();
    vm.set_modulation_type(PLIB_MODULATOR_MULTITONE);
    vm.set_multitone_number(1);
    vm.set_multitone_freq_spacing(1000000);
    compute(vm);
    ASSERT_FALSE(vm.m_iqData.empty());
    const QByteArray file = vm.build_waveform_file("m.ARB");
    const int start = vm_waveform_file_t::header_end(file) + 1;
    ASSERT_EQ(static_cast<size_t>(file.size() - start), vm.m_iqData.size() * 4);
    double worst = 0;
    for (size_t k = 0; k < vm.m_iqData.size(); ++k) {
        for (int part = 0; part < 2; ++part) {
            const double x = part == 0 ? vm.m_iqData[k].real() : vm.m_iqData[k].imag();
            int16_t n;
            std::memcpy(&n, file.constData() + start + 4 * k + 2 * part, 2);
            const double want = std::max(-32768.0, std::min(32767.0, static_cast<float>(x) * 32768.0 - 1.0));
            // A code that wrapped to the other sign would be off by about 65535, so the limit of
            // one step catches even a single one.
            worst = std::max(worst, std::abs(n - want));
        }
    }
    EXPECT_LE(worst, 1.0);
}

TEST(waveform_file, a_header_over_other_samples_is_recalled_with_a_word)
{
    QTemporaryDir dir;
    test_vm_t vm;
    test_host_t host;
    vm.set_host(&host);
    vm.preset();
    // The preset's header (512 symbols at 2 samples) in front of 4096 samples of another file.
    QFile f(dir.filePath("other.ARB"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vm.build_waveform_header("other.ARB").toLatin1() + QByteArray(4096 * 4, '\0'));
    f.close();
    host.messages.clear();
    // The mismatch is a notice, not a failure: the recall still returns true.
    EXPECT_TRUE(vm.recall_app_state_from(dir.filePath("other.ARB")));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains("its 4096 samples are not the 1024 of the design its header names"))
        << host.messages[0].toStdString();
    // A file written by the design itself says nothing.
    compute(vm);
    // The export follows compute, so the file holds the 1024 samples its header describes, and the
    // count check has nothing to report.
    ASSERT_TRUE(vm.export_waveform_data_to(dir.filePath("own.ARB")));
    host.messages.clear();
    EXPECT_TRUE(vm.recall_app_state_from(dir.filePath("own.ARB")));
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join('\n').toStdString();
}

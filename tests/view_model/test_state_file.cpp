/*
 * Saves designs to disk, recalls them into other models and checks that the settings come back,
 * and that unsuitable files are refused or reported. Most tests bring a view model to a known
 * state with preset() and some setters, write a file into a temporary directory, recall it, and
 * compare the text of vm_state_file_t::build before and after or between two models. That text
 * stands for the settings as a whole, so a setting it leaves out escapes the comparison. Where the
 * wording or number of messages matters, a test host is attached before the recall to collect
 * them.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>

#include "vm_state_file.h"
#include "vm_test_host.h"
#include "vm_test_util.h"
#include "vm_waveform_file.h"

namespace {

// Reads the file as UTF-8. If it does not open, readAll gives nothing and the text is empty, so
// the caller's first search fails.
QString read_text(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// WriteOnly truncates, so a shorter text leaves no tail of an earlier one. QFile closes when it
// goes out of scope, which puts the bytes on disk before the caller recalls the file. They are
// written as given, without newline translation.
void write_text(const QString& path, const QByteArray& text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

// Two models hold the same settings when they write the same state file.
void expect_same_settings(const vm_main_t& a, const vm_main_t& b, const char* name)
{
    EXPECT_EQ(vm_state_file_t::build(b).toStdString(), vm_state_file_t::build(a).toStdString()) << name;
}

}  // namespace

// Pins the order of groups and keys by looking for each line from the place where the one before
// it was found. Other lines may stand between them.
TEST(state_file, layout_groups_and_key_order)
{
    QTemporaryDir dir;
    test_vm_t vm;
    vm.preset();
    // Setting a map does not switch the family: the file must still show type 0 with 4 bits per
    // symbol beside the two-point map.
    vm.set_custom_constellation({{0, {1, 0}}, {1, {-1, 0}}});
    const QString path = dir.filePath("s.ini");
    ASSERT_TRUE(vm.save_app_state_to(path));
    const QString text = read_text(path);
    const QStringList keys = {"[DataSource]", "m_selectedDataSourceType=1", "m_symbolLength=512",
                              "m_symbolRate=1000000", "m_customBits=", "m_bitsPerSymbol=4", "[Modulation]",
                              "m_modulationType=0", "m_selectedApskQamModulation=17", "m_grayEnable=false",
                              "m_selectedMfskModulation=24", "m_fskDeviation=600000", "m_multitoneMode=false",
                              "m_multitoneSampleRate=1e+07", "m_multitoneFreqSpacing=5e+06",
                              "m_multitoneStartFreq=2e+06", "m_multitoneStopFreq=2e+06", "m_multitoneNumber=2",
                              "m_multitoneSingleSide=false", "m_multitoneNotchEnable=false",
                              "m_multitoneNotchStartFreq=0", "m_multitoneNotchStopFreq=0",
                              "m_customConstellationData=\"0,1+0j,1,-1+0j\"", "m_customConstellationName=NewCustom",
                              "m_showConstellationSymbol=false", "[Filter]", "m_filterType=2", "m_filterAlpha=0.5",
                              "m_filterLength=32", "m_oversampling=2"};
    int at = 0;
    for (const QString& key : keys) {
        // The newline ties the match to the end of the value, so m_symbolLength=512 does not match
        // 5120, and m_customBits= must really be empty. A key that stands too early in the file
        // gives -1, which is below at and fails.
        const int found = text.indexOf(key + "\n", at);
        ASSERT_GE(found, at) << key.toStdString() << "\n" << text.toStdString();
        // Leaves at on the newline just matched, so the next search cannot match inside this line
        // again.
        at = found + key.size();
    }
}

TEST(state_file, round_trips_per_family)
{
    struct row { const char* name; std::function<void(vm_main_t&)> design; };
    // Fractions, negative parts and a value of 1e-3 check that both coordinates survive being
    // turned into text and read back.
    const lib_constellation_map_t user = {{0, {0.25, -1.5}}, {1, {-1e-3, 2}}, {2, {3, 0}}, {3, {-0.5, -0.5}}};
    const row rows[] = {
        {"qam", [](vm_main_t& vm) { vm.set_apsk_qam_modulation(22); vm.set_gray_enable(true); vm.set_oversampling(8); }},
        {"fsk", [](vm_main_t& vm) { vm.set_modulation_type(1); vm.set_mfsk_modulation(28); vm.set_fsk_deviation(12345.5); }},
        {"msk", [](vm_main_t& vm) { vm.set_modulation_type(1); vm.set_mfsk_modulation(25); vm.set_filter_alpha(0.3); }},
        {"multitone", [](vm_main_t& vm) {
             vm.set_modulation_type(2);
             vm.set_multitone_mode(true);
             // The preset's 10 MHz sample rate limits the start to 10e6 / 2.56, about 3.9 MHz, so
             // tones from 1 to 3 MHz are not clamped.
             vm.set_multitone_start_freq(1e6);
             vm.set_multitone_stop_freq(3e6);
             vm.set_multitone_number(17);
             vm.set_multitone_notch_enable(true);
             // The stop edge goes up before the start edge, so the start of 1.5 MHz does not drag
             // the stop along. Both lie below the 5 MHz notch limit at this sample rate.
             vm.set_multitone_notch_stop_freq(2.5e6);
             vm.set_multitone_notch_start_freq(1.5e6);
             vm.set_multitone_single_side(true);
         }},
        {"custom", [&user](vm_main_t& vm) {
             vm.set_custom_constellation(user);
             // Quotes, a semicolon, an equals sign and a backslash have a meaning in INI text, and
             // the accented letters lie outside ASCII. There is no comma, because the name setter
             // removes commas.
             vm.set_custom_constellation_name("User \"map\"; \u00e9t\u00e9 = \\ 1");
             vm.set_modulation_type(3);
             vm.set_show_constellation_symbol(true);
             vm.set_data_source_type(6);
             vm.set_custom_bits("0110100111");
         }},
    };
    for (const auto& r : rows) {
        QTemporaryDir dir;
        test_vm_t a;
        a.preset();
        r.design(a);
        ASSERT_TRUE(a.save_app_state_to(dir.filePath("s.ini")));
        test_vm_t b;  // constructor values, not the preset
        b.recall_app_state_from(dir.filePath("s.ini"));
        expect_same_settings(a, b, r.name);
        EXPECT_FALSE(b.m_blinkState) << r.name;  // recall ends with an Update
    }
}

TEST(state_file, waveform_suffixes_and_recall_against_other_settings)
{
    QTemporaryDir dir;
    test_vm_t vm;
    vm.preset();
    compute(vm);
    ASSERT_TRUE(vm.save_app_state_to(dir.filePath("w.BIN")));
    QFile f(dir.filePath("w.BIN"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The suffix selects the format, in capitals too: w.BIN gets a waveform header, not INI text.
    // The FileName field holds the bare name without its directory.
    EXPECT_TRUE(f.readAll().startsWith("FileType,IQ,Version,2.0,FileName,w.BIN,"));

    // Oversampling 2 allows 3 GHz; the recalling model still has 8, which would cap it at
    // 1 GHz if the rate were applied only before the file's oversampling.
    write_text(dir.filePath("fast.ini"), "[DataSource]\nm_symbolRate=3000000000\n[Filter]\nm_oversampling=2\nm_filterType=2\n");
    test_vm_t fast;
    fast.set_oversampling(8);
    fast.recall_app_state_from(dir.filePath("fast.ini"));
    EXPECT_EQ(fast.m_symbolRate.value, 3000000000u);
    EXPECT_EQ(fast.m_oversampling.value, 2u);
}

TEST(state_file, foreign_and_odd_ini_files)
{
    QTemporaryDir dir;
    // Files that are not what their names say leave every setting as it was, with a reason.
    write_text(dir.filePath("foreign.ini"), "[Other]\nkey=value\n");
    write_text(dir.filePath("empty.ARB"), "");
    // Ends within the header, before any IQData marker, so it must be reported as cut short and
    // not as foreign.
    write_text(dir.filePath("cut.ARB"), "FileType,IQ,Version,2.0,FileName,cut.ARB,SymbolLength,1");
    const std::pair<const char*, const char*> refused[] = {
        {"foreign.ini", "is not a Tarvex state file"},
        {"empty.ARB", "holds no data"},
        {"cut.ARB", "is cut short"},
        {"missing.ini", "Cannot read file"},
    };
    // missing.ini is not written above, so its row covers a file that cannot be opened.
    for (const auto& [name, reason] : refused) {
        test_vm_t vm;
        test_host_t host;
        // The host is attached before preset(), so the count of one message below also shows that
        // the preset itself reports nothing.
        vm.set_host(&host);
        vm.preset();
        const QByteArray before = vm_state_file_t::build(vm);
        vm.recall_app_state_from(dir.filePath(name));
        EXPECT_EQ(vm_state_file_t::build(vm), before) << name;
        // This check is fatal because the following lines index the first message.
        ASSERT_EQ(host.messages.size(), 1) << name;
        EXPECT_TRUE(host.messages[0].startsWith("Warning: ")) << name;
        EXPECT_TRUE(host.messages[0].contains(reason)) << host.messages[0].toStdString();
    }

    // Values --set would refuse refuse the whole file, naming the key, the value and what
    // the key takes; nothing changes.
    const std::vector<std::pair<QString, QString>> unreadable = {
        {"m_symbolLength=lots", "m_symbolLength=lots is not a valid value for m_symbolLength: a whole number"},
        {"m_randomSeed=-5", "m_randomSeed=-5 is not a valid value"},
        {"m_randomSeed=abc", "m_randomSeed=abc is not a valid value"},
        {"m_grayEnable=maybe", "m_grayEnable=maybe is not a valid value for m_grayEnable: true, false, 1 or 0"},
        {"m_symbolRate=1e400", "m_symbolRate=1e400 is not a valid value"},
        {"m_filterAlpha=-inf", "m_filterAlpha=-inf is not a valid value for m_filterAlpha: a finite number"},
        {"m_phaseNoiseProfile=10k -80 x", "m_phaseNoiseProfile=10k -80 x is not a valid value"},
        {"m_customBits=abc", "m_customBits=abc is not a valid value for m_customBits: only the characters 0 and 1"},
        {"m_filterType=9", "m_filterType=9 is not a valid value for m_filterType: one of 0 (None), 1 (Raised Cosine)"},
    };
    for (const auto& [line, says] : unreadable) {
        // Puts the line under the group its key belongs to; the length, seed, rate and bits keys
        // fall through to DataSource. For m_filterType=9 the file then holds the Filter group and
        // the key twice, first with the valid code, and the message must name the 9.
        const QString group = line.startsWith("m_grayEnable") ? "Modulation" : line.startsWith("m_filter") ? "Filter"
                            : line.startsWith("m_phase") ? "Impairments" : "DataSource";
        test_vm_t odd;
        test_host_t host;
        odd.set_host(&host);
        odd.preset();
        // One valid key beside it, so that the file is a state file.
        write_text(dir.filePath("odd.ini"), ("[Filter]\nm_filterType=" + QString::number(odd.m_filterType) + "\n[" +
                                             group + "]\n" + line + "\n")
                                                .toUtf8());
        const QByteArray before = vm_state_file_t::build(odd);
        EXPECT_FALSE(odd.recall_app_state_from(dir.filePath("odd.ini"))) << line.toStdString();
        EXPECT_EQ(vm_state_file_t::build(odd), before) << line.toStdString();
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_TRUE(host.messages[0].contains(says)) << host.messages[0].toStdString();
    }

    // Values the setters clamp are taken, and named in the warning.
    write_text(dir.filePath("odd.ini"), "[DataSource]\nm_symbolLength=0\n[Modulation]\nm_multitoneSampleRate=1e300\n"
                                        "m_customConstellationData=0,1+0j,1,-1+0j\n[Filter]\nm_filterType=2\n"
                                        "m_filterAlpha=1.5\n");
    test_vm_t odd;
    test_host_t host;
    odd.set_host(&host);
    odd.preset();
    EXPECT_TRUE(odd.recall_app_state_from(dir.filePath("odd.ini")));
    // Out-of-range values stop at the nearest limit: 0 rises to 100, 1e300 falls to 4e9. The alpha
    // of 1.5 falls to 1.0 under filter type 2 from the same file; filter type 3 would allow up to
    // 5, so the type has to count when the alpha is judged.
    EXPECT_EQ(odd.m_symbolLength.value, 100u);
    EXPECT_EQ(odd.m_multitoneSampleRate.value, 4e9);
    EXPECT_EQ(odd.m_filterAlpha.value, 1.0);
    EXPECT_EQ(odd.m_customConstellationData.size(), 2u);  // unquoted commas still read as one text
    ASSERT_EQ(host.messages.size(), 1u);
    // One message carries the three notes. Each gives the value as the file wrote it and then the
    // value taken, in plain digits: 4000000000, not 4e+09.
    for (const char* note : {"m_symbolLength=0 taken as 100 (range 100 to ", "m_filterAlpha=1.5 taken as 1 (range 0.01 to 1)",
                             "m_multitoneSampleRate=1e300 taken as 4000000000 (range "})
        EXPECT_TRUE(host.messages[0].contains(note)) << host.messages[0].toStdString();

    // An INI that cannot be written is reported, not lost silently.
    EXPECT_FALSE(odd.save_app_state_to(dir.filePath("missing_dir/s.ini")));
}

// Separates two outcomes. A file that merely lacks settings is recalled in part and the gaps are
// listed, while one bad code, a foreign header or too many bytes refuses the file as a whole.
TEST(state_file, broken_files_change_nothing_or_say_what_they_lack)
{
    QTemporaryDir dir;
    test_vm_t saved;
    saved.preset();
    saved.set_filter_type(PLIB_FILTER_GAUSSIAN);
    const QByteArray whole = vm_state_file_t::build(saved);
    // Cuts at a group boundary, so the remaining lines are complete and valid and the later groups
    // are simply absent.
    write_text(dir.filePath("cut.ini"), whole.left(whole.indexOf("[Modulation]")));
    // Returns a copy of the saved text with the value of one key replaced up to its newline; whole
    // stays untouched for the next call. The key must occur in the text. For example,
    // with("m_filterType", "7") turns m_filterType=3 into m_filterType=7.
    auto with = [&](const char* key, const char* value) {
        QByteArray text = whole;
        const int at = text.indexOf(QByteArray(key) + "=");
        text.replace(at, text.indexOf('\n', at) - at, QByteArray(key) + "=" + value);
        return text;
    };
    write_text(dir.filePath("source42.ini"), with("m_selectedDataSourceType", "42"));
    write_text(dir.filePath("family9.ini"), with("m_modulationType", "9"));
    // The MFSK type accepts 26, so this row shows that a code is checked against the table of its
    // own key.
    write_text(dir.filePath("qam_is_psk.ini"), with("m_selectedApskQamModulation", "26"));
    write_text(dir.filePath("filter7.ini"), with("m_filterType", "7"));
    // The header reaches its IQData marker and data follows, so the refusal must come from the
    // field names and not from a cut.
    write_text(dir.filePath("foreign.ARB"), "FileType,ARB,Colour,blue,IQData,\x01\x02\x03\x04");
    QFile big(dir.filePath("big.ini"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The content is a valid setting, which leaves the size, one byte over the limit, as the
    // reason for refusal.
    big.write("[DataSource]\nm_symbolLength=300\n");
    ASSERT_TRUE(big.resize(vm_state_file_t::MAX_FILE_BYTES + 1));  // sparse: no disk used
    big.close();

    // recalled is the expected return value and says is a part of the message. A partial recall
    // returns true and still has a message.
    struct row {
        const char* file;
        bool recalled;
        const char* says;
    };
    const row rows[] = {
        {"cut.ini", true, "lacks these settings, which keep their values:\nm_modulationType, "},
        {"source42.ini", false, "m_selectedDataSourceType=42 is not a valid value for m_selectedDataSourceType"},
        {"family9.ini", false, "m_modulationType=9 is not a valid value"},
        {"qam_is_psk.ini", false, "m_selectedApskQamModulation=26 is not a valid value"},
        {"filter7.ini", false, "m_filterType=7 is not a valid value"},
        {"foreign.ARB", false, "names none of the design's settings"},
        {"big.ini", false, "is too large to be a Tarvex state file"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        test_vm_t vm;
        test_host_t host;
        vm.set_host(&host);
        vm.preset();
        // 777 and 64QAM differ from the preset and from the 300 in big.ini, so a refused file that
        // changed either one would alter the text compared below.
        vm.set_symbol_length(777);
        vm.set_apsk_qam_modulation(PLIB_CONST_64QAM);
        const QByteArray before = vm_state_file_t::build(vm);
        QString message;
        // The caller receives the same text that the host shows after "Warning: ", for partial
        // recalls as well as refusals.
        EXPECT_EQ(vm.recall_app_state_from(dir.filePath(r.file), &message), r.recalled);
        EXPECT_TRUE(message.contains(r.says)) << message.toStdString();
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_EQ(host.messages[0], "Warning: " + message);
        if (!r.recalled) {
            EXPECT_TRUE(message.endsWith("The settings are unchanged.")) << message.toStdString();
            EXPECT_EQ(vm_state_file_t::build(vm), before);
        }
    }
    // The cut file brought its data source and kept the rest as it was.
    test_vm_t cut;
    cut.preset();
    // Neither this type nor the filter below matches the design that was saved, so a value taken
    // from that design would be noticed.
    cut.set_apsk_qam_modulation(PLIB_CONST_64QAM);
    cut.set_filter_type(PLIB_FILTER_RAISED_COSINE);
    cut.recall_app_state_from(dir.filePath("cut.ini"));
    EXPECT_EQ(cut.m_symbolLength.value, saved.m_symbolLength.value);
    EXPECT_EQ(cut.m_selectedApskQamModulation, PLIB_CONST_64QAM);
    EXPECT_EQ(cut.m_filterType, PLIB_FILTER_RAISED_COSINE);

    // A code without a table row is refused by its setter too.
    cut.set_data_source_type(42);
    EXPECT_EQ(cut.m_selectedDataSourceType, saved.m_selectedDataSourceType);
}

// The size limit that refuses big.ini in the test above has to leave room for a pattern of this
// length.
TEST(state_file, a_ten_million_bit_pattern_comes_back)
{
    QTemporaryDir dir;
    test_vm_t vm;
    vm.preset();
    QString bits(10'000'000, '0');
    // Sets every third bit, giving 100100100 and so on, so that a stretch shifted by one or two
    // places fails the comparison, which a uniform pattern would not show.
    for (int i = 0; i < bits.size(); i += 3)
        bits[i] = '1';
    vm.set_custom_bits(bits);
    vm.set_data_source_type(PLIB_DATA_SOURCE_CUSTOM);
    const QString path = dir.filePath("big.ini");
    ASSERT_TRUE(vm.save_app_state_to(path));
    // The pattern takes one character per bit, so the file must be larger than the bit count.
    EXPECT_GT(QFileInfo(path).size(), 10'000'000);
    test_vm_t back;
    test_host_t host;
    back.set_host(&host);
    back.preset();
    EXPECT_TRUE(back.recall_app_state_from(path));
    // No message means that nothing was clamped, refused or missing.
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(back.m_customBits, bits);
    EXPECT_EQ(back.m_selectedDataSourceType, PLIB_DATA_SOURCE_CUSTOM);
}

TEST(state_file, a_file_rewritten_at_once_is_read_as_it_now_is)
{
    // Same length, same time stamp (as within a file system's granularity): a parse cached by
    // path would give the earlier values.
    QTemporaryDir dir;
    const QString path = dir.filePath("quick.ini");
    test_vm_t vm;
    vm.preset();
    ASSERT_TRUE(vm.save_app_state_to(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    ASSERT_TRUE(saved.contains("m_symbolLength=512"));
    const QDateTime stamp = QFileInfo(path).lastModified();
    // The lengths have three digits like 512, which keeps the file size constant. The last one
    // restores the first text after 812 has been read.
    for (const char* length : {"612", "712", "812", "512"}) {
        QByteArray text = saved;
        write_text(path, text.replace("m_symbolLength=512", QByteArray("m_symbolLength=") + length));
        // ReadWrite keeps the content, where WriteOnly would empty the file. The time is set after
        // the text is written, since writing would renew it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        file.close();
        test_vm_t back;
        // The preset length is 512, so 612, 712 and 812 can only come from the file.
        back.preset();
        ASSERT_TRUE(back.recall_app_state_from(path));
        EXPECT_EQ(back.m_symbolLength.value, QByteArray(length).toUInt()) << length;
    }
}

// The setting table is the one description of every setting: each one must come back the
// same through every road a value travels (--set, its alias, the state file, the waveform
// header where it has a field, the report and the SigMF meta where they record it).

#include <gtest/gtest.h>

#include <QSet>

#include "plib_func.h"
#include "plib_type_table.h"
#include "vm_design.h"
#include "vm_setting_table.h"
#include "vm_state_file.h"
#include "vm_test_util.h"
#include "vm_waveform_file.h"

namespace {

// A value of the row's kind other than the preset's, as --set would take it.
QString other_value(const vm_setting_t& row, const vm_main_t& vm)
{
    using K = vm_value_kind_t;
    const QVariant now = row.value(vm_design_t().model());
    switch (row.kind) {
    case K::BOOL: return now.toBool() ? "false" : "true";
    case K::BITS: return "0110";
    case K::SEED: return "12345678901234567890";
    case K::TEXT: return "Bench, name";
    case K::PROFILE: return "1000:-70;100000:-100";
    case K::MAP:
        return QString::fromStdString(plib_func_t::constellation_map_to_string({{0, {1.0, 0.0}}, {1, {-1.0, 0.0}}}));
    case K::NOISE_REF:
    case K::PHASE_PLAN: return "2";
    case K::DATA_SOURCE: return QString::number(PLIB_DATA_SOURCE_PN15);
    case K::FAMILY: return QString::number(PLIB_MODULATOR_MFSK);
    case K::APSK_QAM: return QString::number(PLIB_CONST_8PSK);
    case K::MFSK: return QString::number(PLIB_CONST_4FSK);
    case K::FILTER: return QString::number(PLIB_FILTER_RAISED_COSINE);
    case K::CREST_TARGET: return "4.25";
    case K::STRUCTURE: {
        const QString key = row.key;
        if (key.startsWith("m_marker"))
            return "burst:-4:4; delay=-2; purpose=trigger";
        if (key.endsWith("Unit"))
            return "samples";
        const std::pair<const char*, const char*> values[] = {
            {"m_frameFields", "sync symbols=16 bits=pattern:1100 map=BPSK; payload symbols=64 crc=16"},
            {"m_frameSlots", "on, off, on:-3:restart"},
            {"m_burstShape", "blackman"},
            {"m_burstPlacement", "inside"},
            {"m_burstOffLevel", "-40"},
            {"m_burstTails", "ring"}};
        for (const auto& [k, v] : values)
            if (key == k)
                return v;
        return "?";
    }
    default: {
        // Within the range, away from both ends and from the value now.
        const auto [lo, hi] = row.range(vm);
        const double v = lo.toDouble() + 0.37 * std::min(hi.toDouble() - lo.toDouble(), 1e6);
        return row.kind == K::UNSIGNED ? QString::number(qulonglong(std::llround(v)) + 1) : QString::number(v, 'g', 9);
    }
    }
}

// Puts the design where the row's header field and report entry are written.
void make_recorded(vm_main_t& vm, const vm_setting_t& row)
{
    switch (row.header_when) {
    case vm_header_when_t::MFSK: vm.set_modulation_type(PLIB_MODULATOR_MFSK); break;
    case vm_header_when_t::MULTITONE_PHASE:
        vm.set_modulation_type(PLIB_MODULATOR_MULTITONE);
        vm.set_multitone_phase(1);
        break;
    case vm_header_when_t::IMPAIRMENTS:
        vm.set_impairments_enable(true);
        vm.set_noise_enable(true);
        vm.set_phase_noise_enable(true);
        break;
    case vm_header_when_t::CREST: vm.set_crest_reduction_enable(true); break;
    default: break;
    }
}

}  // namespace

TEST(vm_setting_table, names_are_unique_and_every_kind_is_checked)
{
    QSet<QString> keys, aliases, fields, meta, reports;
    for (const vm_setting_t& row : vm_setting_table_t::rows()) {
        EXPECT_FALSE(keys.contains(row.key)) << row.key;
        keys << row.key;
        if (row.alias != nullptr) {
            EXPECT_FALSE(aliases.contains(row.alias)) << row.alias;
            aliases << row.alias;
            EXPECT_EQ(vm_design_t::alias_key(row.alias), row.key);
        }
        if (row.header != nullptr) {
            EXPECT_FALSE(fields.contains(row.header)) << row.header;
            fields << row.header;
            EXPECT_EQ(vm_setting_table_t::by_header(row.header), &row);
        }
        if (row.sigmf != nullptr) {
            EXPECT_FALSE(meta.contains(row.sigmf)) << row.sigmf;
            meta << row.sigmf;
        }
        if (row.report != nullptr) {
            const QString where = QString::number(int(row.report_in)) + row.report;
            EXPECT_FALSE(reports.contains(where)) << row.report;
            reports << where;
            if (row.report_if != nullptr) {
                EXPECT_EQ(vm_setting_table_t::find(row.report_if)->kind, vm_value_kind_t::BOOL) << row.key;
            }
        }
        EXPECT_TRUE(row.value) << row.key;
        EXPECT_NE(QString(row.label), "") << row.key;
        // A refusal names the values the kind takes.
        QString error;
        // (A bare name is a whole frame: one field of that name.)
        if (row.kind != vm_value_kind_t::TEXT && row.kind != vm_value_kind_t::MAP &&
            QString(row.key) != "m_frameFields") {
            EXPECT_FALSE(vm_setting_table_t::check(row, "x", error)) << row.key;
            EXPECT_TRUE(error.startsWith(QString("%1=x is not a valid value for %1: ").arg(row.key)))
                << error.toStdString();
        }
    }
    EXPECT_EQ(vm_state_file_t::key_names().size(), int(vm_setting_table_t::rows().size()));
}

TEST(vm_setting_table, every_setting_comes_back_by_every_road)
{
    for (const vm_setting_t& row : vm_setting_table_t::rows()) {
        if (!row.apply)
            continue;  // derived: read only
        SCOPED_TRACE(row.key);
        vm_design_t design;
        vm_main_t& vm = design.model();
        make_recorded(vm, row);
        const QString text = other_value(row, vm);
        QString error;
        ASSERT_TRUE(design.set(row.key, text, error)) << error.toStdString();
        const QVariant set = row.value(vm);
        EXPECT_NE(set, row.value(vm_design_t().model()))
            << "the value chosen must differ from the preset's: " << set.toString().toStdString();

        // The alias sets the same.
        if (row.alias != nullptr) {
            vm_design_t by_alias;
            make_recorded(by_alias.model(), row);
            ASSERT_TRUE(by_alias.set_named(row.alias, text, error)) << error.toStdString();
            EXPECT_EQ(row.value(by_alias.model()), set);
        }
        // The state file keeps it.
        vm_design_t recalled;
        ASSERT_TRUE(recalled.load_state_text(vm_state_file_t::build(vm), error)) << error.toStdString();
        EXPECT_EQ(row.value(recalled.model()), set);
        // The header writes it where the design uses it, and reading the header gives it back.
        if (row.header != nullptr) {
            compute(vm);
            const QByteArray header = vm_waveform_file_t::build_header(vm, "x.ARB").toLatin1();
            ASSERT_TRUE(vm_setting_table_t::in_header(row, vm));
            EXPECT_TRUE(header.contains(QByteArray(",") + row.header + ",")) << header.constData();
            QStringList unknown;
            ASSERT_TRUE(vm_waveform_file_t::check_header(header.left(header.size() - 1), error, unknown))
                << error.toStdString();
            EXPECT_TRUE(unknown.isEmpty());
            vm_design_t imported;
            vm_waveform_file_t::import_header(imported.model(), header.left(header.size() - 1));
            const QVariant effective = row.effective ? row.effective(vm) : set;
            const QVariant back = row.effective ? row.effective(imported.model()) : row.value(imported.model());
            EXPECT_EQ(back, effective);
        }
        // The report records it under its name, as set.
        if (row.report != nullptr) {
            const QVariantMap values = vm_setting_table_t::report_values(row.report_in, vm);
            ASSERT_TRUE(values.contains(row.report));
            EXPECT_EQ(values.value(row.report), vm_setting_table_t::sigmf_value(row, vm));
        }
        if (row.sigmf != nullptr) {
            EXPECT_TRUE(vm_setting_table_t::in_sigmf(row, vm));
        }
    }
}

// The time-structure settings of vm_main_t and the record they make for the engine.

#include "lib_frame_plan.h"
#include "lib_frame_text.h"
#include "plib_type_table.h"
#include "vm_bit_pattern.h"
#include "vm_main.h"

namespace {

// Converts to UTF-8, the form in which all setting texts reach the lib_frame_text_t readers.
std::string std_text(const QString& s)
{
    return s.toStdString();
}

}  // namespace

// Runs the reader that belongs to the key and throws the parsed value away; only the verdict
// matters. An empty result means the text is accepted, and a key without a branch here is accepted
// too. The key must be spelled exactly like the member it stands for.
QString vm_main_t::frame_text_error(const QString& key, const QString& text)
{
    std::string reason;
    const std::string t = std_text(text);
    bool ok = true;
    if (key == "m_frameFields") {
        std::vector<lib_field_config_t> fields;
        ok = lib_frame_text_t::read_fields(t, fields, reason);
    } else if (key == "m_frameSlots") {
        std::vector<lib_slot_config_t> slot_list;
        ok = lib_frame_text_t::read_slots(t, slot_list, reason);
    } else if (key.startsWith("m_marker")) {
        lib_marker_channel_t m;
        // The key's last digit counts from 1 and the reader's channel from 0, so "m_marker3" is
        // read as channel 2.
        ok = lib_frame_text_t::read_marker(t, key.right(1).toInt() - 1, m, reason);
    } else if (key == "m_burstRampUnit" || key == "m_burstGuardUnit") {
        lib_length_unit_t u;
        ok = lib_frame_text_t::read_unit(t, u);
        // read_unit() reports no reason of its own, so the valid words are listed here, as for
        // shape, placement and tails below. Setting the text even on success does no harm, since
        // the return drops it when ok is true.
        reason = "one of symbols, samples, seconds";
    } else if (key == "m_burstShape") {
        lib_ramp_shape_t s;
        ok = lib_frame_text_t::read_shape(t, s);
        reason = "one of linear, sin2, blackman, gaussian";
    } else if (key == "m_burstPlacement") {
        lib_placement_t p;
        ok = lib_frame_text_t::read_placement(t, p);
        reason = "one of inside, outside, phasing";
    } else if (key == "m_burstOffLevel") {
        bool zero = true;
        double db = 0;
        ok = lib_frame_text_t::read_off_level(t, zero, db, reason);
    } else if (key == "m_burstTails") {
        bool ring = false;
        ok = lib_frame_text_t::read_tails(t, ring);
        reason = "ring or cut";
    }
    return ok ? QString() : QString::fromStdString(reason);
}

// The common path of the text settings: the text is checked first, and a bad one returns before
// the field is touched. What is stored is the trimmed text, which frame_config() later parses
// again.
void vm_main_t::_store_frame_text(QString& field, const char* key, const QString& text)
{
    if (!frame_text_error(key, text).isEmpty())
        return _refuse();
    _store_plain(field, text.trimmed());
}

void vm_main_t::set_frame_enable(bool enable)
{
    _store_plain(m_frameEnable, enable);
}

// The case is kept, unlike in the keyword settings below, because a field's text can name a bit
// file and paths may depend on case.
void vm_main_t::set_frame_fields(const QString& text)
{
    _store_frame_text(m_frameFields, "m_frameFields", text);
}

void vm_main_t::set_frame_count(uint32_t frames)
{
    _store(m_frameCount, frames);
}

void vm_main_t::set_frame_slots(const QString& text)
{
    _store_frame_text(m_frameSlots, "m_frameSlots", text);
}

void vm_main_t::set_burst_ramp(double ramp)
{
    _store(m_burstRamp, ramp);
}

// Lower-cased before the check, so "Samples" is tested and stored as "samples". The other keyword
// setters do the same.
void vm_main_t::set_burst_ramp_unit(const QString& unit)
{
    _store_frame_text(m_burstRampUnit, "m_burstRampUnit", unit.toLower());
}

void vm_main_t::set_burst_shape(const QString& shape)
{
    _store_frame_text(m_burstShape, "m_burstShape", shape.toLower());
}

void vm_main_t::set_burst_bt(double bt)
{
    _store(m_burstBt, bt);
}

void vm_main_t::set_burst_placement(const QString& placement)
{
    _store_frame_text(m_burstPlacement, "m_burstPlacement", placement.toLower());
}

void vm_main_t::set_burst_guard(double guard)
{
    _store(m_burstGuard, guard);
}

void vm_main_t::set_burst_guard_unit(const QString& unit)
{
    _store_frame_text(m_burstGuardUnit, "m_burstGuardUnit", unit.toLower());
}

void vm_main_t::set_burst_off_level(const QString& level)
{
    _store_frame_text(m_burstOffLevel, "m_burstOffLevel", level.toLower());
}

void vm_main_t::set_burst_level(double db)
{
    _store(m_burstLevel, db);
}

void vm_main_t::set_burst_tails(const QString& tails)
{
    _store_frame_text(m_burstTails, "m_burstTails", tails.toLower());
}

void vm_main_t::set_center_frequency(double hz)
{
    _store(m_centerFrequency, hz);
}

// Channels count from 0 while the keys count from 1: channel 2 stores into m_marker3 under the key
// "m_marker3". A channel outside 0 to 3 is refused before the array is indexed.
void vm_main_t::set_marker(int channel, const QString& text)
{
    QString* fields[] = {&m_marker1, &m_marker2, &m_marker3, &m_marker4};
    if (channel < 0 || channel > 3)
        return _refuse();
    const QByteArray key = "m_marker" + QByteArray::number(channel + 1);
    _store_frame_text(*fields[channel], key.constData(), text);
}

// An out-of-range channel gives the text of channel 0 instead of a refusal, so the reference
// always names a member. It stays valid as long as this object does.
const QString& vm_main_t::marker_text(int channel) const
{
    const QString* fields[] = {&m_marker1, &m_marker2, &m_marker3, &m_marker4};
    return *fields[channel < 0 || channel > 3 ? 0 : channel];
}

// Texts go through their setters and so through the readers, which means each default must be a
// word its reader accepts. The numbers are put straight into value, past their setters, so these
// constants must themselves lie within the allowed ranges.
void vm_main_t::reset_time_structure()
{
    set_frame_enable(false);
    set_frame_fields(QString());
    m_frameCount.value = 1;
    set_frame_slots("on");
    m_burstRamp.value = 0;
    set_burst_ramp_unit("symbols");
    set_burst_shape("sin2");
    m_burstBt.value = 0.5;
    set_burst_placement("outside");
    m_burstGuard.value = 0;
    set_burst_guard_unit("symbols");
    set_burst_off_level("zero");
    m_burstLevel.value = 0;
    set_burst_tails("cut");
    for (int m = 0; m < 4; ++m)
        set_marker(m, QString());
    m_centerFrequency.value = 0;
}

// Fills the record from the stored texts and numbers. With the frame switched off it returns true
// with a default record, so texts are neither parsed nor reported and no bit file is opened. After
// false, c may be half filled and only reason is meant to be used.
bool vm_main_t::frame_config(lib_frame_config_t& c, QString& reason) const
{
    c = lib_frame_config_t{};
    c.enable = m_frameEnable;
    if (!m_frameEnable)
        return true;
    std::string why;
    // The && chain and the marker loop stop at the first failure, so why keeps the reason of the
    // text that failed first.
    bool ok = lib_frame_text_t::read_fields(std_text(m_frameFields), c.fields, why) &&
        lib_frame_text_t::read_slots(std_text(m_frameSlots), c.slot_list, why) &&
        lib_frame_text_t::read_off_level(std_text(m_burstOffLevel), c.off_zero, c.off_level_db, why);
    for (int m = 0; ok && m < 4; ++m)
        ok = lib_frame_text_t::read_marker(std_text(marker_text(m)), m, c.markers[size_t(m)], why);
    if (!ok) {
        reason = QString::fromStdString(why);
        return false;
    }
    // The results are not looked at: _store_frame_text() lets only words through that these same
    // readers have accepted.
    lib_frame_text_t::read_unit(std_text(m_burstRampUnit), c.ramp_unit);
    lib_frame_text_t::read_unit(std_text(m_burstGuardUnit), c.guard_unit);
    lib_frame_text_t::read_shape(std_text(m_burstShape), c.shape);
    lib_frame_text_t::read_placement(std_text(m_burstPlacement), c.placement);
    lib_frame_text_t::read_tails(std_text(m_burstTails), c.tails_ring);
    c.frames = m_frameCount.value;
    c.ramp = m_burstRamp.value;
    c.gaussian_bt = m_burstBt.value;
    c.guard = m_burstGuard.value;
    c.level_db = m_burstLevel.value;
    // A field that names a file gets its bits now, at every call, so a changed file is picked up.
    // The file's bits replace any pattern the field already had.
    for (lib_field_config_t& f : c.fields) {
        if (f.file.empty())
            continue;
        QString bits, why_not;
        if (!vm_bit_pattern_t::read_file(QString::fromStdString(f.file), bits, why_not)) {
            reason = QString("Field '%1': bits=file:%2: %3")
                         .arg(QString::fromStdString(f.name), QString::fromStdString(f.file), why_not);
            return false;
        }
        f.pattern.clear();
        // Characters other than 0 and 1 are skipped, so "1 0,1" becomes the three values 1, 0, 1.
        for (QChar ch : bits)
            if (ch == '0' || ch == '1')
                f.pattern.push_back(uint8_t(ch == '1'));
    }
    return true;
}

// Goes further than the text checks: it builds the whole plan against the present design and
// discards it, keeping only the reason for a failure. This finds settings that are valid one by
// one but do not fit together. Empty means no error, or that the frame is off.
QString vm_main_t::frame_error() const
{
    if (!m_frameEnable)
        return {};
    lib_frame_config_t c;
    QString reason;
    if (!frame_config(c, reason))
        return reason;
    lib_frame_design_info_t d;
    d.samples_per_symbol = m_oversampling.value;
    d.symbol_rate = static_cast<double>(m_symbolRate.value);
    d.bits_per_symbol = m_bitsPerSymbol;
    d.design_symbols = m_symbolLength.value;
    d.symbol_family = m_modulationType != PLIB_MODULATOR_MULTITONE;
    d.tones = m_modulationType == PLIB_MODULATOR_MFSK;
    // True if MSK is the selected MFSK constellation, whatever the filter, or if the filter is
    // none or Gaussian. It is worked out for other modulators as well; tones, set above, tells the
    // plan whether MFSK is in use.
    d.tones_filter_ok = m_selectedMfskModulation == PLIB_CONST_MSK || m_filterType == PLIB_FILTER_NONE ||
        m_filterType == PLIB_FILTER_GAUSSIAN;
    lib_frame_plan_t plan;
    std::string why;
    if (!lib_frame_plan_t::make(c, d, plan, why))
        return QString::fromStdString(why);
    return {};
}

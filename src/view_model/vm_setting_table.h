#pragma once
// One row per setting of a design: the one place a setting is described. The state file,
// --set and the module's aliases, the waveform header, the undo steps' names, the report and
// the SigMF meta all read their names, kinds and accessors from here; the view model keeps
// the fields and setters.

#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

class vm_main_t;

// What a setting's text may hold (for --set, the state file and the header's checks).
enum class vm_value_kind_t {
    TEXT,
    BITS,  // only 0 and 1
    BOOL,  // true, false, 1 or 0
    UNSIGNED,  // a whole number from 0
    SEED,  // a whole number of 64 bits at most
    REAL,  // a finite number
    CREST_TARGET,  // a finite number from 0 to 20 (dB)
    PROFILE,  // a phase-noise profile
    MAP,  // a constellation map's text
    DATA_SOURCE,  // a code of the type table's data sources
    FAMILY,  // a modulator family
    APSK_QAM,  // a constellation type of the APSK & QAM family
    MFSK,  // a constellation type of the MFSK family
    FILTER,  // a filter type
    NOISE_REF,  // a noise reference (vm_vocabulary_t)
    PHASE_PLAN,  // a multitone phase plan (vm_vocabulary_t)
    STRUCTURE,  // a text of the time structure (fields, slots, a marker channel, a unit, ...)
};

// When a setting's field is written into a waveform header.
enum class vm_header_when_t { NEVER, ALWAYS, MFSK, MULTITONE_PHASE, IMPAIRMENTS, CREST };

// Which object of the --report's JSON records a setting as set.
enum class vm_report_in_t { NONE, IMPAIRMENTS, CREST };

struct vm_setting_t {
    const char* group;  // state file group
    const char* key;  // state file key (the view model's member name)
    const char* label;  // what the panels call it ("Symbol Rate")
    vm_value_kind_t kind;
    std::function<QVariant(const vm_main_t&)> value;
    std::function<void(vm_main_t&, const QVariant&)> apply;  // empty: derived, not read back
    // The bounds the setter clamps into (a ranged setting only).
    std::function<std::pair<QVariant, QVariant>(const vm_main_t&)> range;
    const char* alias = nullptr;  // the readable name of --set and the module
    bool newer = false;  // missing from files of earlier versions without a word
    // The value as the waveform has it, where it differs from the setting (the frequency
    // offset in whole cycles): what the header and the SigMF meta record.
    std::function<QVariant(const vm_main_t&)> effective = {};
    // The waveform header: its field, where it goes among the fields, when it is written,
    // the significant digits of a real value, and for the family its own text.
    const char* header = nullptr;
    int header_at = 0;
    vm_header_when_t header_when = vm_header_when_t::NEVER;
    int header_digits = 10;
    std::function<QString(const vm_main_t&)> header_text = {};
    // The SigMF meta's "tarvex:" key (without the prefix), written when the header's field
    // is (always for a setting the header does not hold).
    const char* sigmf = nullptr;
    // The --report's name for it, the object that holds it, and the switch (a BOOL row's
    // key) that must be on for it to be recorded.
    const char* report = nullptr;
    vm_report_in_t report_in = vm_report_in_t::NONE;
    const char* report_if = nullptr;
};

class vm_setting_table_t {
public:
    // In state file order.
    static const std::vector<vm_setting_t>& rows();
    static const vm_setting_t* find(const QString& key);
    static const vm_setting_t* by_alias(const QString& alias);
    static const vm_setting_t* by_header(const QString& field);
    // The row of a kind that only one setting has (the family, the APSK & QAM type, ...).
    static const vm_setting_t& of_kind(vm_value_kind_t kind);
    // Whether the header field of a row is written for this design, and its text there.
    static bool in_header(const vm_setting_t& row, const vm_main_t& vm);
    static QString header_value(const vm_setting_t& row, const vm_main_t& vm);
    // Applies a header field's text (checked already by readable()); false for no row.
    static bool apply_header(vm_main_t& vm, const QString& field, const QString& text);
    // Whether a header field's text can be read as its setting's kind.
    static bool readable(const vm_setting_t& row, const QString& text);
    // Whether the SigMF meta records the row for this design, and as what.
    static bool in_sigmf(const vm_setting_t& row, const vm_main_t& vm);
    static QVariant sigmf_value(const vm_setting_t& row, const vm_main_t& vm);
    // The settings an object of the report records for this design, name to value.
    static QVariantMap report_values(vm_report_in_t in, const vm_main_t& vm);
    // A value's text as --set takes it, checked against the row's kind; false with the
    // reason ("KEY=V is not a valid value for KEY: one of ...") otherwise.
    static bool check(const vm_setting_t& row, const QString& text, QString& error);
    // A stored value's text: an unquoted value with commas comes back from the settings
    // store as a list, rejoined here.
    static QString text_of(const QVariant& v);
    // What a kind accepts, for a refusal's text.
    static QString valid_values(vm_value_kind_t kind);
};

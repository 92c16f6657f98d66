/*
 * Edits the burst, frame and marker settings of vm_main_t, several of which the model keeps as
 * lines of text. fields_text() and marker_text() join the widgets into such a text for a commit,
 * and _show_fields() and _show_marker() take it apart again when update_ui() runs, so each pair
 * must agree on the separators. m_showing is set while code fills the widgets and keeps their
 * change signals from committing a half-filled state. Refused texts are remembered by key and
 * shown together with what the model finds wrong with the design.
 */
#include "ui_dialog_time_structure.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui_check_box.h"
#include "ui_combo_box.h"
#include "ui_double_spin_box.h"
#include "ui_label.h"
#include "ui_line_edit.h"
#include "ui_panel_util.h"
#include "ui_push_button.h"
#include "ui_spin_box.h"
#include "vm_main.h"

namespace {

// Column headers and the field text's key of each (the name has none).
const char* const HEADERS[] = {"Name", "Kind", "Symbols", "Repeat", "Bits", "Map", "CRC", "Pilot every", "Pilot I:Q"};
// Both arrays are indexed by table column, so a new column needs an entry at the same place in
// each and a matching FIELD_COLUMNS. Keys must be lower case, because _show_fields() lowers the
// key it reads before comparing.
const char* const KEYS[] = {"", "kind", "symbols", "repeat", "bits", "map", "crc", "pilots", "pilot"};

// The items double as the values the model stores: they are committed with currentText() and
// selected with setCurrentText(). Changing a word here changes the stored setting, not just its
// label.
ui_combo_box_t* choice(const QStringList& items)
{
    auto* box = new ui_combo_box_t;
    box->addItems(items);
    return box;
}

ui_double_spin_box_t* number(double lo, double hi, int decimals, const QString& unit)
{
    auto* box = new ui_double_spin_box_t;
    // Set before the range, since the spin box rounds its bounds to the decimals it has at that
    // moment.
    box->setDecimals(decimals);
    box->setRange(lo, hi);
    box->setSuffix(unit);
    return box;
}

}  // namespace

ui_dialog_time_structure_t::ui_dialog_time_structure_t(QWidget* parent)
    : ui_dialog_base_t("Bursts, Frames and Markers", parent),
      m_enable(new ui_check_box_t("Bursts and frames on")),
      m_fields(new QTableWidget(0, FIELD_COLUMNS)),
      m_frames(new ui_spin_box_t),
      m_slots(new ui_line_edit_t),
      m_ramp(number(0, 1e6, 3, "")),
      m_rampUnit(choice({"symbols", "samples"})),
      m_shape(choice({"sin2", "linear", "blackman", "gaussian"})),
      m_bt(number(0.3, 3.0, 2, "")),
      m_placement(choice({"outside", "inside", "phasing"})),
      m_guard(number(0, 1e12, 6, "")),
      m_guardUnit(choice({"symbols", "seconds", "samples"})),
      m_offZero(new ui_check_box_t("Exact zero")),
      m_offLevel(number(-80, -10, 1, " dB")),
      m_level(number(-60, 0, 2, " dB")),
      m_tails(choice({"cut", "ring"})),
      m_center(number(0, 1e12, 0, " Hz")),
      m_problem(new QLabel)
{
    setObjectName("TimeStructureDialog");
    m_problem->setObjectName("TimeStructureProblem");
    m_problem->setStyleSheet("color: #f55;");
    m_problem->setWordWrap(true);
    m_problem->hide();
    m_fields->setObjectName("FrameFields");
    QStringList headers;
    for (const char* h : HEADERS)
        headers << h;
    m_fields->setHorizontalHeaderLabels(headers);
    m_fields->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_fields->verticalHeader()->setVisible(false);
    m_fields->setMinimumHeight(130);
    m_fields->setToolTip("One row a field, in order. Bits: design, pn7, pn9, pn15, pn23, prbs31, zeros, ones, "
                         "pattern:0101 or file:PATH; Map: design or BPSK, QPSK, 16QAM, ...; CRC 16, 24 or 32 "
                         "(the field's last bits); a pilot after every P data symbols. No row: the design's own "
                         "symbols as one field.");
    m_frames->setRange(1, 65536);
    m_slots->setToolTip("Slots of a frame, comma-separated: on, off, on:-3 (level in dB), on::restart (bits start "
                        "again)");
    m_offLevel->setToolTip("Off level relative to the burst");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(m_enable);
    column->addWidget(new ui_label_t("Frame fields:"));
    column->addWidget(m_fields);
    auto* rows = new QHBoxLayout;
    auto* add = new ui_push_button_t("Add Field");
    auto* remove = new ui_push_button_t("Remove Field");
    add->setObjectName("AddField");
    remove->setObjectName("RemoveField");
    rows->addWidget(add);
    rows->addWidget(remove);
    rows->addStretch(1);
    column->addLayout(rows);
    connect(add, &QPushButton::clicked, this, [this] {
        const int r = m_fields->rowCount();
        // Each setItem() emits itemChanged. Without the flag the new row would be committed after
        // its name alone, before it has a symbol count. With it there is one commit, which for the
        // first row reads "payload symbols=100"; the second row is named "field2".
        m_showing = true;
        m_fields->insertRow(r);
        m_fields->setItem(r, 0, new QTableWidgetItem(r == 0 ? "payload" : QString("field%1").arg(r + 1)));
        m_fields->setItem(r, 2, new QTableWidgetItem("100"));
        m_showing = false;
        _commit_fields();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // Without a current row the last one goes, and an empty table gives -1 and does nothing.
        // Removing a row does not emit itemChanged, so the commit has to be made by hand.
        const int r = m_fields->currentRow() >= 0 ? m_fields->currentRow() : m_fields->rowCount() - 1;
        if (r < 0)
            return;
        m_fields->removeRow(r);
        _commit_fields();
    });
    column->addWidget(_burst_group());
    column->addWidget(_marker_group());
    column->addWidget(m_problem);
    auto* close = new ui_push_button_t("Close");
    close->setObjectName("TimeStructureClose");
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    column->addWidget(close, 0, Qt::AlignRight);
    resize(820, 0);
    // Needs the widgets of both groups above, as the marker arrays are filled only in
    // _marker_group(). The first update_ui() then replaces the widgets' defaults with the model's
    // values.
    _connect();
    update_ui();
}

QWidget* ui_dialog_time_structure_t::_burst_group()
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(8);
    int row = 0;
    const auto put = [&](const char* label, QWidget* a, QWidget* b = nullptr) {
        const int col = (row % 2) * 3;
        grid->addWidget(new ui_label_t(label), row / 2, col);
        if (b == nullptr) {
            grid->addWidget(a, row / 2, col + 1, 1, 2);
        } else {
            grid->addWidget(a, row / 2, col + 1);
            grid->addWidget(b, row / 2, col + 2);
        }
        ++row;
    };
    put("Frames:", m_frames);
    put("Slots:", m_slots);
    put("Ramp:", m_ramp, m_rampUnit);
    put("Ramp shape:", m_shape, m_bt);
    put("Placement:", m_placement);
    put("Guard:", m_guard, m_guardUnit);
    put("Off level:", m_offZero, m_offLevel);
    put("Burst level:", m_level);
    put("Filter tails:", m_tails);
    put("RF centre:", m_center);
    m_center->setToolTip("Where the waveform goes at RF, for the SigMF metadata (capture frequency, band "
                         "edges of each burst); 0: not said");
    m_bt->setToolTip("Gaussian ramp: bandwidth-time product over the ramp (0.3 to 3)");
    return box;
}

QWidget* ui_dialog_time_structure_t::_marker_group()
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 4, 0, 4);
    const char* const heads[] = {"", "Rules", "Polarity", "Delay", "Purpose"};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(new ui_label_t(heads[c]), 0, c);
    // Channels count from 0 in the arrays and in the model's calls, but from 1 in labels and
    // object names. Grid row 0 holds the headings, hence m + 1.
    for (int m = 0; m < 4; ++m) {
        m_rules[size_t(m)] = new ui_line_edit_t;
        m_rules[size_t(m)]->setObjectName(QString("MarkerRules%1").arg(m + 1));
        m_rules[size_t(m)]->setToolTip("Rules joined by ';' (OR): restart:W, frame:W, slot:W, burst:A:B[:ramp], "
                                       "field:NAME, pulse:PERIOD:WIDTH[:PHASE], pattern:BITS[:symbol|sample], "
                                       "list:POS:STATE,POS:STATE");
        // The order matters here: marker_text() takes index 1 for negative, and index 0 of the
        // purpose list for "nothing to write".
        m_polarity[size_t(m)] = choice({"positive", "negative"});
        m_delay[size_t(m)] = new ui_spin_box_t;
        m_delay[size_t(m)]->setRange(-1024, 1024);
        m_delay[size_t(m)]->setSuffix(" samples");
        m_purpose[size_t(m)] = choice({"none", "trigger", "level-hold", "blanking", "attenuation", "burst"});
        grid->addWidget(new ui_label_t(QString("Marker %1:").arg(m + 1)), m + 1, 0);
        grid->addWidget(m_rules[size_t(m)], m + 1, 1);
        grid->addWidget(m_polarity[size_t(m)], m + 1, 2);
        grid->addWidget(m_delay[size_t(m)], m + 1, 3);
        grid->addWidget(m_purpose[size_t(m)], m + 1, 4);
    }
    grid->setColumnStretch(1, 1);
    return box;
}

void ui_dialog_time_structure_t::_connect()
{
    vm_main_t* vm = vm_main_t::instance();
    connect(m_enable, &QCheckBox::clicked, this, [vm](bool on) { vm->set_frame_enable(on); });
    // itemChanged is also emitted when code fills a cell, unlike the clicked and activated signals
    // used elsewhere here, so it needs the guard.
    connect(m_fields, &QTableWidget::itemChanged, this, [this] {
        if (!m_showing)
            _commit_fields();
    });
    ui_panel_util_t::commit_on_edit(this, m_frames, [this, vm] { vm->set_frame_count(uint32_t(m_frames->value())); });
    // The check only produces the message; the text is handed to the setter in either case.
    connect(m_slots, &QLineEdit::editingFinished, this, [this, vm] {
        _say("m_frameSlots", vm_main_t::frame_text_error("m_frameSlots", m_slots->text()));
        vm->set_frame_slots(m_slots->text());
    });
    ui_panel_util_t::commit_on_edit(this, m_ramp, [this, vm] { vm->set_burst_ramp(m_ramp->value()); });
    ui_panel_util_t::commit_on_edit(this, m_bt, [this, vm] { vm->set_burst_bt(m_bt->value()); });
    ui_panel_util_t::commit_on_edit(this, m_guard, [this, vm] { vm->set_burst_guard(m_guard->value()); });
    ui_panel_util_t::commit_on_edit(this, m_level, [this, vm] { vm->set_burst_level(m_level->value()); });
    ui_panel_util_t::commit_on_edit(this, m_center, [this, vm] { vm->set_center_frequency(m_center->value()); });
    // The level box and the "Exact zero" box share one text in the model, either "zero" or a
    // number. Without this test a commit from the level box would replace "zero" while the box is
    // still ticked.
    ui_panel_util_t::commit_on_edit(this, m_offLevel, [this, vm] {
        if (!m_offZero->isChecked())
            vm->set_burst_off_level(QString::number(m_offLevel->value()));
    });
    // Unticking sends the number still standing in the level box, for example "-40".
    connect(m_offZero, &QCheckBox::clicked, this, [this, vm](bool zero) {
        vm->set_burst_off_level(zero ? QString("zero") : QString::number(m_offLevel->value()));
    });
    const auto text_choice = [this](ui_combo_box_t* box, void (vm_main_t::*set)(const QString&)) {
        connect(box, QOverload<int>::of(&QComboBox::activated), this,
                [box, set](int) { (vm_main_t::instance()->*set)(box->currentText()); });
    };
    text_choice(m_rampUnit, &vm_main_t::set_burst_ramp_unit);
    text_choice(m_shape, &vm_main_t::set_burst_shape);
    text_choice(m_placement, &vm_main_t::set_burst_placement);
    text_choice(m_guardUnit, &vm_main_t::set_burst_guard_unit);
    text_choice(m_tails, &vm_main_t::set_burst_tails);
    // A marker is one text in the model, so a change to any of its four widgets rebuilds the whole
    // of it. The channel is captured by value because the loop variable is gone by the time a
    // handler runs.
    for (int m = 0; m < 4; ++m) {
        connect(m_rules[size_t(m)], &QLineEdit::editingFinished, this, [this, m] { _commit_marker(m); });
        connect(m_polarity[size_t(m)], QOverload<int>::of(&QComboBox::activated), this,
                [this, m] { _commit_marker(m); });
        connect(m_purpose[size_t(m)], QOverload<int>::of(&QComboBox::activated), this,
                [this, m] { _commit_marker(m); });
        ui_panel_util_t::commit_on_edit(this, m_delay[size_t(m)], [this, m] { _commit_marker(m); });
    }
    connect(vm, &vm_main_t::sig_update_ui, this, &ui_dialog_time_structure_t::update_ui);
}

// Writes a row as its name followed by key=value words, and joins the rows with "; ". A row with
// the name "my data", 100 symbols and the map QPSK becomes "my_data symbols=100 map=QPSK". Empty
// cells are left out, which leaves their default to the reader of the text.
QString ui_dialog_time_structure_t::fields_text() const
{
    QStringList fields;
    for (int r = 0; r < m_fields->rowCount(); ++r) {
        // A cell that was never filled has no item at all: Add Field creates only the name and the
        // symbols.
        const auto cell = [this, r](int c) {
            const QTableWidgetItem* item = m_fields->item(r, c);
            return item != nullptr ? item->text().trimmed() : QString();
        };
        QString name = cell(0);
        // A space ends a word in this text, so "my data" would otherwise be read back with the
        // name "my".
        name.replace(' ', '_');
        QStringList words{name.isEmpty() ? QString("field%1").arg(r + 1) : name};
        for (int c = 1; c < FIELD_COLUMNS; ++c)
            if (!cell(c).isEmpty())
                words << QString("%1=%2").arg(KEYS[c], cell(c));
        fields << words.join(' ');
    }
    return fields.join("; ");
}

// Settings at their default are not written, so an untouched marker gives an empty text. The rule
// "frame:4" with negative polarity and a delay of 10 gives "frame:4; polarity=negative; delay=10".
// _show_marker() relies on this by resetting the widgets before it reads.
QString ui_dialog_time_structure_t::marker_text(int channel) const
{
    const size_t m = size_t(channel);
    QStringList parts;
    if (!m_rules[m]->text().trimmed().isEmpty())
        parts << m_rules[m]->text().trimmed();
    if (m_polarity[m]->currentIndex() == 1)
        parts << "polarity=negative";
    if (m_delay[m]->value() != 0)
        parts << QString("delay=%1").arg(m_delay[m]->value());
    if (m_purpose[m]->currentIndex() > 0)
        parts << "purpose=" + m_purpose[m]->currentText();
    return parts.join("; ");
}

// Does not look at m_showing itself, so callers have to: the itemChanged handler tests the flag,
// and Add Field clears it before calling.
void ui_dialog_time_structure_t::_commit_fields()
{
    const QString text = fields_text();
    _say("m_frameFields", vm_main_t::frame_text_error("m_frameFields", text));
    vm_main_t::instance()->set_frame_fields(text);
}

void ui_dialog_time_structure_t::_commit_marker(int channel)
{
    // _show_marker() changes these same widgets, and a commit from there would send a mix of old
    // and new settings.
    if (m_showing)
        return;
    const QString text = marker_text(channel);
    // The key counts from 1 while set_marker() counts from 0: channel 0 is checked as "m_marker1".
    // The same key files the refusal in _say().
    const QString key = QString("m_marker%1").arg(channel + 1);
    _say(key, vm_main_t::frame_text_error(key, text));
    vm_main_t::instance()->set_marker(channel, text);
}

void ui_dialog_time_structure_t::_say(const QString& key, const QString& refusal)
{
    // Each text's refusal stands until that text is taken (another's commit does not clear it).
    if (refusal.isEmpty())
        m_refusals.remove(key);
    else
        m_refusals[key] = refusal;
    // Runs for a taken text as well, since clearing one refusal can leave others, or a problem of
    // the design, to be shown.
    _show_problem();
}

void ui_dialog_time_structure_t::_show_problem()
{
    // The texts refused, then what does not fit the design: at once, not only at Update.
    QStringList lines = m_refusals.values();
    // Asked afresh on each call and not stored, so the line disappears as soon as the settings
    // fit; update_ui() calls this after each change the model announces.
    const QString problem = vm_main_t::instance()->frame_error();
    if (!problem.isEmpty())
        lines << problem;
    const QString text = lines.join("\n");
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
}

// The reverse of fields_text(). "preamble bits=pn9; payload symbols=100" gives two rows, with
// "pn9" in column 4 of the first and "100" in column 2 of the second. A key without a column is
// not shown. The caller must have set m_showing, as each cell filled here emits itemChanged.
void ui_dialog_time_structure_t::_show_fields(const QString& text)
{
    m_fields->setRowCount(0);
    for (const QString& item : text.split(';', Qt::SkipEmptyParts)) {
        const QStringList words = item.trimmed().split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const int r = m_fields->rowCount();
        m_fields->insertRow(r);
        m_fields->setItem(r, 0, new QTableWidgetItem(words.front()));
        for (const QString& w : words.mid(1)) {
            // Only the first '=' separates, so a value that contains one, such as "file:a=b",
            // stays whole.
            const int eq = w.indexOf('=');
            for (int c = 1; c < FIELD_COLUMNS; ++c)
                if (w.left(eq).toLower() == KEYS[c])
                    m_fields->setItem(r, c, new QTableWidgetItem(w.mid(eq + 1)));
        }
    }
}

void ui_dialog_time_structure_t::_show_marker(int channel, const QString& text)
{
    const size_t m = size_t(channel);
    QStringList rules;
    // A default is absent from the text, so the widgets go back to their defaults first; otherwise
    // a delay removed from the model would stay on screen.
    m_polarity[m]->setCurrentIndex(0);
    m_delay[m]->setValue(0);
    m_purpose[m]->setCurrentIndex(0);
    for (const QString& raw : text.split(';', Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        // A part without '=' is a rule, and one with it is a setting. "restart:1;frame:4;delay=5"
        // puts "restart:1; frame:4" in the rules field and 5 in the delay.
        const int eq = part.indexOf('=');
        const QString key = part.left(eq).trimmed().toLower(), value = part.mid(eq + 1).trimmed();
        if (eq < 0)
            rules << part;
        else if (key == "polarity")
            m_polarity[m]->setCurrentIndex(value.toLower() == "negative" ? 1 : 0);
        else if (key == "delay")
            m_delay[m]->setValue(value.toInt());
        else if (key == "purpose")
            m_purpose[m]->setCurrentText(value.toLower());
    }
    // Rules being typed are left alone when a refresh arrives in the middle of an edit.
    if (!m_rules[m]->hasFocus())
        m_rules[m]->setText(rules.join("; "));
}

void ui_dialog_time_structure_t::update_ui()
{
    const vm_main_t* vm = vm_main_t::instance();
    // Stays set until the last marker is shown. An early return in between would leave it set, and
    // edits of the table and the markers would no longer be committed.
    m_showing = true;
    m_enable->setChecked(vm->m_frameEnable);
    // The table is rebuilt only when it says something else than the model. Rebuilding after each
    // commit would throw away the items, and with them the current cell, while the user moves
    // through the table.
    if (fields_text() != vm->m_frameFields)
        _show_fields(vm->m_frameFields);
    m_frames->setValue(int(vm->m_frameCount.value));
    if (!m_slots->hasFocus())
        m_slots->setText(vm->m_frameSlots);
    m_ramp->setValue(vm->m_burstRamp.value);
    m_rampUnit->setCurrentText(vm->m_burstRampUnit);
    m_shape->setCurrentText(vm->m_burstShape);
    m_bt->setValue(vm->m_burstBt.value);
    m_bt->setEnabled(vm->m_burstShape == "gaussian");
    m_placement->setCurrentText(vm->m_burstPlacement);
    m_guard->setValue(vm->m_burstGuard.value);
    m_guardUnit->setCurrentText(vm->m_burstGuardUnit);
    // With "zero" there is no number to show, so the level box is disabled and keeps its last
    // value, which comes back into use when "Exact zero" is unticked.
    const bool zero = vm->m_burstOffLevel == "zero";
    m_offZero->setChecked(zero);
    m_offLevel->setEnabled(!zero);
    if (!zero)
        m_offLevel->setValue(vm->m_burstOffLevel.toDouble());
    m_level->setValue(vm->m_burstLevel.value);
    m_tails->setCurrentText(vm->m_burstTails);
    m_center->setValue(vm->m_centerFrequency.value);
    for (int m = 0; m < 4; ++m)
        _show_marker(m, vm->marker_text(m));
    m_showing = false;
    _show_problem();
}

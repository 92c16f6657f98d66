/*
 * Keeps an undo history of the design's settings as pairs of whole snapshots, one value per row of
 * the setting table. A change signal from the view model only schedules settle(), which compares
 * the model with m_current and records any difference as one step. Undo and redo settle pending
 * changes first, then move a step between the two stacks and put its snapshot back through the
 * setters. m_applying keeps those setter signals from scheduling a step of their own.
 */
#include "vm_undo.h"

#include <QTimer>
#include <cmath>

#include "plib_func.h"
#include "vm_main.h"
#include "vm_setting_table.h"
#include "vm_state_file.h"

namespace {

// A number as a person reads it on a field: 2 M, 250 k, 0.35.
QString eng(double v)
{
    // Scales by thousands up to G: 2500000 is divided twice and reads "2.5 M".
    static const char* const prefixes[] = {"", " k", " M", " G"};
    int p = 0;
    while (std::fabs(v) >= 1000.0 && p < 3) {
        v /= 1000.0;
        ++p;
    }
    return QString::number(v, 'g', 6) + prefixes[p];
}

QString value_text(const vm_setting_t& row, const QVariant& v)
{
    using K = vm_value_kind_t;
    if (row.kind == K::APSK_QAM || row.kind == K::MFSK)
        return QString::fromStdString(plib_func_t::get_constellation_name(v.toInt()));
    if (row.kind == K::FILTER)
        return QString::fromStdString(plib_func_t::get_filter_name(v.toInt()));
    if (row.kind == K::DATA_SOURCE)
        return QString::fromStdString(plib_func_t::get_data_source_name(v.toInt()));
    switch (v.type()) {
    case QVariant::Bool: return v.toBool() ? "On" : "Off";
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QVariant::Double: return eng(v.toDouble());
    default: return QString();  // texts, patterns and maps: the name says enough
    }
}

}  // namespace

// _snapshot() reads m_vm, so m_vm must be declared before m_current in the class.
vm_undo_t::vm_undo_t(vm_main_t* vm, QObject* parent) : QObject(parent), m_vm(vm), m_current(_snapshot())
{
    connect(vm, &vm_main_t::sig_setting_changed, this, [this] {
        if (!m_applying)
            _schedule();
    });
}

vm_undo_t::snapshot_t vm_undo_t::_snapshot() const
{
    return vm_state_file_t::values(*m_vm);
}

void vm_undo_t::_schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // The zero timer fires once control is back in the event loop, so all changes of one handler
    // become one step.
    QTimer::singleShot(0, this, &vm_undo_t::settle);
}

void vm_undo_t::name_next(const QString& name)
{
    m_nextName = name;
    _schedule();
}

QString vm_undo_t::_name_of(const snapshot_t& before, const snapshot_t& after) const
{
    const std::vector<vm_setting_t>& rows = vm_setting_table_t::rows();
    // The first changed row in state file order that has a setter names the step, even if several
    // changed.
    for (size_t i = 0; i < before.size() && i < after.size() && i < rows.size(); ++i) {
        if (before[i] == after[i] || !rows[i].apply)  // a derived value follows the others
            continue;
        const QString value = value_text(rows[i], after[i]);
        return rows[i].label + (value.isEmpty() ? QString() : ' ' + value);
    }
    return "Change";
}

void vm_undo_t::settle()
{
    m_scheduled = false;
    // Taken even when nothing changed, so the name can't stick to a later step.
    const QString name = std::exchange(m_nextName, QString());
    snapshot_t now = _snapshot();
    if (now == m_current)
        return;
    m_undo.push_back({m_current, now, name.isEmpty() ? _name_of(m_current, now) : name});
    if (m_undo.size() > MOST_STEPS)
        m_undo.erase(m_undo.begin());
    // The undone steps started from a state this change has replaced.
    m_redo.clear();
    m_current = std::move(now);
    emit sig_changed();
}

void vm_undo_t::reset()
{
    m_undo.clear();
    m_redo.clear();
    m_nextName.clear();
    m_current = _snapshot();
    emit sig_changed();
}

void vm_undo_t::_apply(const snapshot_t& values)
{
    m_applying = true;
    vm_state_file_t::restore(*m_vm, values);
    m_applying = false;
    // Read back instead of copying values: a setter may clamp, and the difference would count as a
    // new step.
    m_current = _snapshot();
    emit sig_changed();
}

void vm_undo_t::undo()
{
    settle();  // a change of this very turn is a step of its own first
    if (m_undo.empty())
        return;
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    // Passes a reference into m_redo, which must stay untouched while the setters run.
    _apply(m_redo.back().before);
}

void vm_undo_t::redo()
{
    // A pending change becomes a step here and empties m_redo, leaving nothing to redo.
    settle();
    if (m_redo.empty())
        return;
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    _apply(m_undo.back().after);
}

QString vm_undo_t::undo_text() const
{
    return m_undo.empty() ? QString("Undo") : "Undo " + m_undo.back().name;
}

QString vm_undo_t::redo_text() const
{
    return m_redo.empty() ? QString("Redo") : "Redo " + m_redo.back().name;
}

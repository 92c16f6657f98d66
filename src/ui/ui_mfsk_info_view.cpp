/*
 * Shows the FSK tone offsets as a three-column table, with a seam note and an alias warning
 * stacked under it when they apply. Signals from vm_main_t lead to refresh(), which reads the
 * state afresh, rewrites the cells in the order symbol_order() gives and sets both labels. It ends
 * in _place(), which positions the three children by hand because no layout manages them. The
 * constructor fills in no rows, so the owner calls refresh() once for the first contents.
 */
#include "ui_mfsk_info_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

#include "ui_table_view.h"
#include "vm_main.h"

ui_mfsk_info_view_t::ui_mfsk_info_view_t(QWidget* parent)
    : QFrame(parent),
      m_table(new ui_table_view_t(this)),
      m_model(new QStandardItemModel(0, 3, this)),
      m_aliasWarning(new QLabel(this)),
      m_seamNote(new QLabel(this))
{
    m_seamNote->setObjectName("MfskSeamNote");
    m_seamNote->setWordWrap(true);
    m_seamNote->setToolTip("The loop's total phase advance is spread over its samples as a constant frequency "
                           "offset (at most fs/(2(N-1)) for N samples), so that the looped waveform has no "
                           "phase jump at its seam.");
    m_seamNote->hide();
    m_aliasWarning->setObjectName("MfskAliasWarning");
    m_aliasWarning->setStyleSheet("color: #f55;");
    m_aliasWarning->setWordWrap(true);
    m_aliasWarning->hide();
    m_table->setObjectName("MFSK");
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::ClickFocus);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(28);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setFixedHeight(28);
    // The three columns share the width: no scroll bar for a table that fits across.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_model->setHorizontalHeaderLabels({"Symbol", "Freq Dev(kHz)", "Freq Dev(%)"});
    m_table->setModel(m_model);
    connect(vm_main_t::instance(), &vm_main_t::sig_update_fsk_dev_table_data, this, &ui_mfsk_info_view_t::refresh);
    // The sample rate changes with the symbol rate and oversampling: the warning follows.
    connect(vm_main_t::instance(), &vm_main_t::sig_update_ui, this, &ui_mfsk_info_view_t::refresh);
    // The seam note reads m_signalFigures, so new waveform data has to trigger a refresh too.
    connect(vm_main_t::instance(), &vm_main_t::sig_update_waveform_data, this, &ui_mfsk_info_view_t::refresh);
}

// For m = 8 this gives 0 1 2 3 7 6 5 4. An m of 0 gives an empty list, and an odd m still yields
// each symbol once.
std::vector<uint32_t> ui_mfsk_info_view_t::symbol_order(uint32_t m)
{
    std::vector<uint32_t> order;
    for (uint32_t s = 0; s < m / 2; ++s)
        order.push_back(s);
    // Counts one above the symbol because s is unsigned: for m = 1 the lower bound is 0, and a
    // test s >= 0 would never fail.
    for (uint32_t s = m; s > m / 2; --s)
        order.push_back(s - 1);
    return order;
}

void ui_mfsk_info_view_t::refresh()
{
    const vm_main_t* vm = vm_main_t::instance();
    const auto& table = vm->m_fskDevTable;
    const std::vector<uint32_t> order = symbol_order(static_cast<uint32_t>(table.size()));
    m_model->setRowCount(static_cast<int>(order.size()));
    for (int row = 0; row < static_cast<int>(order.size()); ++row) {
        // A symbol without an entry shows as offset 0. Offsets are fractions of the deviation: 0.5
        // at 250000 Hz reads 125 kHz, 50 % and, in the tooltip, 125000.00 Hz.
        const auto it = table.find(order[row]);
        const double offset = it == table.end() ? 0.0 : it->second.real();
        const QString texts[3] = {QString::number(order[row], 16).toUpper(),
                                  QString::number(offset * vm->m_fskDeviation.value / 1000.0, 'g', 6),
                                  QString::number(offset * 100.0, 'g', 6)};
        for (int col = 0; col < 3; ++col) {
            QStandardItem* item = m_model->item(row, col);
            // Rows newly added by setRowCount() hold no items yet; existing items are reused and
            // get new texts.
            if (item == nullptr) {
                item = new QStandardItem;
                item->setTextAlignment(Qt::AlignCenter);
                m_model->setItem(row, col, item);
            }
            item->setText(texts[col]);
            item->setToolTip(QString("%1 Hz").arg(offset * vm->m_fskDeviation.value, 0, 'f', 2));
        }
    }
    double outer = 0;
    for (const auto& entry : table)
        outer = std::max(outer, std::fabs(entry.second.real()) * vm->m_fskDeviation.value);
    const double nyquist = vm->get_sample_rate() / 2.0;
    // A tone exactly at half the rate does not warn: at 1 MHz, 500 kHz stays quiet and 600 kHz
    // shows the label.
    m_aliasWarning->setVisible(outer > nyquist);
    m_aliasWarning->setText(QString("The outer tones (\u00b1%1 kHz) lie beyond half the sample rate (%2 kHz): "
                                    "they alias. Raise the oversampling or lower the deviation.")
                                .arg(outer / 1000.0, 0, 'g', 6)
                                .arg(nyquist / 1000.0, 0, 'g', 6));
    const bool computed = vm->m_modulationType == PLIB_MODULATOR_MFSK && vm->m_signalFigures.valid;
    m_seamNote->setVisible(computed);
    m_seamNote->setText(QString("Loop seam: %1 Hz frequency offset applied").arg(vm->m_signalFigures.seam_offset_hz, 0, 'f', 3));
    // Comes last, since the label heights depend on the texts and visibility set above.
    _place();
}

void ui_mfsk_info_view_t::_place()
{
    const int warning = m_aliasWarning->isVisible() ? m_aliasWarning->heightForWidth(width()) : 0;
    const int seam = m_seamNote->isVisible() ? m_seamNote->heightForWidth(width()) : 0;
    // With a height of 200, a warning of 30 and a seam note of 15, the table ends at 155, the note
    // starts there and the warning starts at 170.
    m_table->setGeometry(rect().adjusted(0, 0, 0, -warning - seam));
    m_seamNote->setGeometry(0, height() - warning - seam, width(), seam);
    m_aliasWarning->setGeometry(0, height() - warning, width(), warning);
}

void ui_mfsk_info_view_t::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    _place();
}

/*
 * Wraps one combo box in a frame without margins, so the box fills it entirely.
 */
#include "ui_combo_widget.h"

#include <QVBoxLayout>

#include "ui_combo_box.h"

ui_combo_widget_t::ui_combo_widget_t(QWidget* parent) : QFrame(parent), m_comboBox(new ui_combo_box_t(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_comboBox);
}

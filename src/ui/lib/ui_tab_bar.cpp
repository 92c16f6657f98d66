/*
 * Keeps a row of buttons of which one is current. Presses, the wheel and newly added tabs all go
 * through set_current_index, which clamps the index, moves the highlight and emits the signal only
 * on a change. A button's position in m_buttonLayout is its tab index.
 */
#include "ui_tab_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QWheelEvent>

#include "ui_push_button.h"

ui_tab_bar_t::ui_tab_bar_t(QWidget* parent) : QFrame(parent), m_icon(new QLabel(this)), m_buttonLayout(new QHBoxLayout)
{
    m_icon->setFixedSize(12, 12);
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(2);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addSpacing(12);
    layout->addWidget(m_icon);
    layout->addLayout(m_buttonLayout);
    // The stretch belongs to the outer layout; inside m_buttonLayout it would count as a tab.
    layout->addStretch(1);
}

int ui_tab_bar_t::count() const
{
    return m_buttonLayout->count();
}

int ui_tab_bar_t::tab_spacing() const
{
    return m_buttonLayout->spacing();
}

void ui_tab_bar_t::set_tab_spacing(int spacing)
{
    m_buttonLayout->setSpacing(spacing);
}

QWidget* ui_tab_bar_t::_button(int index) const
{
    // itemAt returns null outside the range, so the index is checked before widget() is called on
    // the item.
    if (index < 0 || index >= m_buttonLayout->count())
        return nullptr;
    return m_buttonLayout->itemAt(index)->widget();
}

void ui_tab_bar_t::add_tab(const QString& title)
{
    auto* button = new ui_push_button_t(title, this);
    button->setFixedHeight(28);
    button->setObjectName("TabButton");
    button->setProperty("selected", false);
    button->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed, QSizePolicy::DefaultType));
    button->setMinimumWidth(80);
    connect(button, &QPushButton::pressed, this, &ui_tab_bar_t::_on_tab_pressed);
    button->raise();
    m_buttonLayout->addWidget(button);
    set_current_index(m_buttonLayout->count() - 1);
    repaint();
}

void ui_tab_bar_t::_set_selected(QWidget* button, bool selected)
{
    if (button == nullptr)
        return;
    button->setProperty("selected", selected);
    // A style sheet rule on a dynamic property is not applied again by itself; the button has to
    // be polished anew.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void ui_tab_bar_t::set_current_index(int index)
{
    // With three tabs, 5 becomes 2 and -1 becomes 0. With none, the outer min gives -1, for which
    // _button returns null.
    const int j = std::min(std::max(index, 0), m_buttonLayout->count() - 1);
    if (j == m_currentIndex)
        return;
    _set_selected(_button(m_currentIndex), false);
    m_currentIndex = j;
    _set_selected(_button(j), true);
    emit sig_current_tab_changed(j);
}

void ui_tab_bar_t::_on_tab_pressed()
{
    auto* button = qobject_cast<ui_push_button_t*>(sender());
    set_current_index(button ? m_buttonLayout->indexOf(button) : -1);
}

void ui_tab_bar_t::wheelEvent(QWheelEvent* event)
{
    // The clamp stops the wheel at both ends; it does not wrap round.
    set_current_index(event->angleDelta().y() < 0 ? m_currentIndex + 1 : m_currentIndex - 1);
}

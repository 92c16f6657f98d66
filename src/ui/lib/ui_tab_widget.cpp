/*
 * Pairs each tab with the page at the same index in the stacked layout. The bar owns the current
 * index, and the pages follow it through its signal.
 */
#include "ui_tab_widget.h"

#include <QLabel>
#include <QPixmap>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "ui_tab_bar.h"

ui_tab_widget_t::ui_tab_widget_t(QWidget* parent)
    : QFrame(parent), m_tabBar(new ui_tab_bar_t(this)), m_body(new QFrame(this)), m_pageLayout(new QStackedLayout(m_body))
{
    m_body->setObjectName("Body");
    m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_body);
    connect(m_tabBar, &ui_tab_bar_t::sig_current_tab_changed, this,
            [this] { m_pageLayout->setCurrentIndex(m_tabBar->current_index()); });
}

void ui_tab_widget_t::add_tab(QWidget* page, const QString& title)
{
    // The page goes in first: adding the tab can emit the change signal at once, and the stack
    // must already hold a page at that index.
    m_pageLayout->addWidget(page);
    m_tabBar->add_tab(title);
}

void ui_tab_widget_t::set_current_index(int index)
{
    m_tabBar->set_current_index(index);
}

void ui_tab_widget_t::set_icon(const QString& path)
{
    m_tabBar->icon_label()->setPixmap(QPixmap(path));
}

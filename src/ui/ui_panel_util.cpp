/*
 * Builds the compact layouts shared by the parameter panels; form and column install theirs on the
 * page they are given.
 */
#include "ui_panel_util.h"

#include <QFormLayout>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWidget>

QFormLayout* ui_panel_util_t::form(QWidget* page)
{
    auto* layout = new QFormLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return layout;
}

QVBoxLayout* ui_panel_util_t::column(QWidget* page, std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    layout->addStretch(1);
    return layout;
}

QStackedLayout* ui_panel_util_t::form_or_empty(QWidget* form_page)
{
    // Made without a parent, so the caller must place it in a widget or layout. The first page
    // added becomes current, so the form shows until index 1 is chosen.
    auto* pages = new QStackedLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(form_page);
    pages->addWidget(new QWidget);
    return pages;
}

#pragma once
// Small pieces every parameter panel builds the same way: compact form and column
// layouts, the form-or-nothing page stack, and boxes that commit on Enter and on steps.

#include <QAbstractSpinBox>
#include <QObject>
#include <initializer_list>

class QFormLayout;
class QStackedLayout;
class QVBoxLayout;
class QWidget;

class ui_panel_util_t {
public:
    // A form layout on `page` with no margins and spacing 4.
    static QFormLayout* form(QWidget* page);
    // A column of the widgets on `page`, no margins, spacing 4, with a stretch below.
    static QVBoxLayout* column(QWidget* page, std::initializer_list<QWidget*> widgets);
    // Pages 0 (the form) and 1 (empty, shown for Multitone) in a stack without margins.
    static QStackedLayout* form_or_empty(QWidget* form_page);

    // A typed value reaches the model when editing ends, a stepped one at once.
    template <typename Box, typename Apply>
    static void commit_on_edit(QObject* context, Box* box, Apply apply)
    {
        QObject::connect(box, &QAbstractSpinBox::editingFinished, context, apply);
        QObject::connect(box, &Box::sig_stepped, context, apply);
    }
};

#pragma once
// Helpers for the panel and window tests: a view model reset to the preset with a test
// host, and typing into spin boxes as a person does.

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "../view_model/vm_test_host.h"
#include "vm_main.h"

// The process-wide view model, back at the preset, talking to `host`.
struct vm_fixture_t {
    test_host_t host;
    vm_main_t* vm = vm_main_t::instance();
    vm_fixture_t()
    {
        vm->set_host(&host);
        vm->preset();
        host.busy = 0;
    }
    ~vm_fixture_t() { vm->set_host(nullptr); }
};

// Replaces the box's text with `text` and presses Enter (editing finished).
inline void type_into(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Enter);
}

inline void step_up(QAbstractSpinBox* box, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(box, Qt::Key_Up);
}

// Chooses the item with this text as a person does (the combo box's activated signal).
inline void choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Clicks a check box on its indicator (its middle may lie beyond the text).
inline void click_check(QWidget* box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
}

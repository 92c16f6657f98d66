// A person's whole path: a custom 8-point constellation and a custom bit pattern entered in
// their editors, Update, File > Export; the exported file demodulates back to the bits.

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QFile>
#include <QTemporaryDir>

#include "../lib/lib_modulation/loopback_receiver.h"
#include "lib_filter.h"
#include "ui_combo_box.h"
#include "ui_data_source_box.h"
#include "ui_dialog_custom_bit_pattern_editor.h"
#include "ui_dialog_custom_constellation.h"
#include "ui_editor_hooks.h"
#include "ui_line_edit.h"
#include "ui_main_window.h"
#include "ui_modulation_box.h"
#include "ui_central_widget.h"
#include "ui_push_button.h"
#include "ui_test_util.h"
#include "vm_constellation_file.h"
#include "vm_waveform_file.h"

TEST(end_to_end, custom_constellation_and_pattern_come_back_from_the_exported_file)
{
    QTemporaryDir dir;
    ui_main_window_t window;
    window.show();
    // The test host stands in for the file dialogs: paths queued in it are handed out when a
    // command asks for one.
    test_host_t host;
    vm_main_t* vm = vm_main_t::instance();
    vm->set_host(&host);
    vm->preset();
    vm->set_symbol_length(600);
    vm->set_symbol_rate(10000);
    // The receiver works at this many samples per symbol, so the design has to use the same ratio.
    vm->set_oversampling(loopback::RATIO);

    // The constellation editor, as a person fills it: a file of eight points, a name, OK.
    const lib_constellation_map_t user = {
        {0, {1, 0}}, {1, {0.3, 0.9}}, {2, {-0.7, 0.7}}, {3, {-1.2, -0.1}},
        {4, {-0.4, -0.8}}, {5, {0.5, -0.5}}, {6, {0.0, 0.2}}, {7, {1.5, 1.1}},
    };
    QFile points(dir.filePath("user.txt"));
    ASSERT_TRUE(points.open(QIODevice::WriteOnly));
    points.write(vm_constellation_file_t::file_text(vm_constellation_file_t::map_to_rows(user))
                     .toUtf8());
    // Closing flushes the points to disk before the editor opens the file by name.
    points.close();
    // The hook runs in place of the blocking editor, inside the click that opens it, so the
    // references it captures are still alive. The path is queued before Recall is triggered
    // because Recall asks for it at once.
    ui_editor_hooks_t::constellation_editor() = [&](QWidget* parent) {
        ui_dialog_custom_constellation_t dialog(parent);
        host.open_answers << dir.filePath("user.txt");
        dialog.action("Recall")->trigger();
        dialog.name_edit()->setText("Eight");
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
        return dialog.result() == QDialog::Accepted;
    };
    // Starting from an empty constellation means the eight points can only have come through the
    // editor.
    vm->set_custom_constellation({});
    QTest::mouseClick(window.central()->modulation_box()->family_buttons()->button(PLIB_MODULATOR_CUSTOM),
                      Qt::LeftButton);
    ASSERT_EQ(vm->m_modulationType, PLIB_MODULATOR_CUSTOM);
    EXPECT_EQ(vm->m_customConstellationName, "Eight");

    // The bit pattern editor: PN7, OK.
    ui_editor_hooks_t::bit_pattern_editor() = [](QWidget* parent, QString& pattern) {
        ui_dialog_custom_bit_pattern_editor_t dialog(parent);
        // The pattern comes in by reference: the editor starts from it and its result is written
        // back before the hook returns.
        dialog.set_pattern(pattern);
        dialog.action("PN7")->trigger();
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
        pattern = dialog.get_pattern();
        return dialog.result() == QDialog::Accepted;
    };
    choose(window.central()->data_source_box()->selector(), "Custom Bit Pattern");
    ASSERT_EQ(vm->m_selectedDataSourceType, PLIB_DATA_SOURCE_CUSTOM);
    // A PN7 sequence repeats after 2^7 - 1 = 127 bits.
    ASSERT_EQ(vm->m_customBits.size(), 127);

    vm->compute_now();
    host.save_answers << dir.filePath("custom.ARB");
    window.menu_action("Export Waveform Data...")->trigger();
    QFile file(dir.filePath("custom.ARB"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const int end = vm_waveform_file_t::header_end(bytes);
    ASSERT_GT(end, 0);
    EXPECT_TRUE(bytes.left(end).contains(",ModulationType,Eight,"));
    // The header ends at `end`, and one more byte is stepped over before the samples start.
    const lib_iq_data_arr_t x = vm_waveform_file_t::decode_samples(bytes, end + 1);
    ASSERT_EQ(x.size(), 600u * loopback::RATIO);

    // The symbols the pattern carries: three bits each, wrapping around the 127 bits.
    lib_symbol_arr_t expect;
    // The bit position p runs on across symbols. 127 is not a multiple of 3: symbols 0 to 41 use
    // bits 0 to 125, and symbol 42 takes bit 126, then bits 0 and 1 again. The first bit is the
    // highest, so 1, 0, 1 gives symbol 5.
    for (int k = 0, p = 0; k < 600; ++k) {
        uint32_t s = 0;
        for (int b = 0; b < 3; ++b, p = (p + 1) % 127)
            s = (s << 1) | (vm->m_customBits[p] == '1' ? 1u : 0u);
        expect.push_back(s);
    }
    // The receive filter repeats the preset's Root Cosine with alpha 0.5 and length 32. Two
    // matched root cosines in a row make a raised cosine, which is close to zero at the
    // neighbouring symbols' instants, so the points come back nearly free of each other. Another
    // alpha here would smear them.
    lib_filter_t filter;
    filter.set_filter_type(PLIB_FILTER_ROOT_COSINE);
    filter.set_filter_alpha(0.5);
    filter.set_filter_length(32);
    filter.set_oversampling_ratio(loopback::RATIO);
    filter.generate_filter();
    const loopback::decided_t d = loopback::demodulate_points(x, filter.get_filter_data(), 29, user, expect);
    EXPECT_EQ(d.symbols, expect);
    EXPECT_LT(d.evm, 0.01);  // 16-bit samples: far below any decision distance
    // The model is a single instance that outlives this function, so it must let go of the local
    // host before that is destroyed.
    vm->set_host(nullptr);
}

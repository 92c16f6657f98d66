#pragma once
// Types that cross thread boundaries through queued connections.

#include <QMetaType>
#include <QVector>
#include <QString>

#include "lib_signal_figures.h"
#include "lib_types.h"
#include "plib_modulation_config.h"

Q_DECLARE_METATYPE(plib_modulation_config_t)
Q_DECLARE_METATYPE(lib_iq_data_arr_t)
Q_DECLARE_METATYPE(lib_constellation_map_t)
Q_DECLARE_METATYPE(lib_signal_figures_t)

class plib_meta_types_t {
public:
    // Registers every cross-thread type by name; safe to call more than once.
    static void register_all();
};

/*
 * Registers types with Qt's meta-type system under the names written here; this must happen before
 * a queued connection needs to copy one as a signal argument.
 */
#include "plib_meta_types.h"

#include <QEvent>
#include <QObject>

void plib_meta_types_t::register_all()
{
    qRegisterMetaType<plib_modulation_config_t>("plib_modulation_config_t");
    qRegisterMetaType<lib_iq_data_arr_t>("lib_iq_data_arr_t");
    qRegisterMetaType<lib_constellation_map_t>("lib_constellation_map_t");
    qRegisterMetaType<lib_signal_figures_t>("lib_signal_figures_t");
    qRegisterMetaType<QVector<QString>>("QVector<QString>");
    qRegisterMetaType<QEvent::Type>("QEvent::Type");
    qRegisterMetaType<Qt::KeyboardModifiers>("Qt::KeyboardModifiers");
}

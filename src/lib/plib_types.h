#pragma once
// The configuration vocabulary: user-side and library-side enumerations.
// Values are fixed: they are stored as integers in state files.

#include <cstdint>

// User-side data source (m_selectedDataSourceType).
enum plib_data_source_type_t : int32_t {
    PLIB_DATA_SOURCE_PN7 = 0,
    PLIB_DATA_SOURCE_PN9 = 1,
    PLIB_DATA_SOURCE_PN15 = 2,
    PLIB_DATA_SOURCE_PN23 = 3,
    PLIB_DATA_SOURCE_PRBS31 = 4,
    PLIB_DATA_SOURCE_USER = 5,
    PLIB_DATA_SOURCE_CUSTOM = 6,
};

// Library data-source codes understood by lib_symbol_data_t.
enum lib_data_source_code_t : int32_t {
    LIB_DATA_SOURCE_PN7 = 0,
    LIB_DATA_SOURCE_PN9 = 1,
    LIB_DATA_SOURCE_PN15 = 2,
    LIB_DATA_SOURCE_PN23 = 3,
    LIB_DATA_SOURCE_PRBS7 = 4,
    LIB_DATA_SOURCE_PRBS9 = 5,
    LIB_DATA_SOURCE_PRBS11 = 6,
    LIB_DATA_SOURCE_PRBS15 = 7,
    LIB_DATA_SOURCE_PRBS23 = 8,
    LIB_DATA_SOURCE_PRBS31 = 9,
    LIB_DATA_SOURCE_BIT_ARRAY = 10,
};

// User-side modulation family (the four tabs of the modulation panel).
enum plib_modulator_type_t : int32_t {
    PLIB_MODULATOR_APSK_QAM = 0,
    PLIB_MODULATOR_MFSK = 1,
    PLIB_MODULATOR_MULTITONE = 2,
    PLIB_MODULATOR_CUSTOM = 3,
};

// Library-side modulator type: selects one of the three modulation objects.
enum lib_modulator_type_t : int32_t {
    LIB_MODULATOR_APSK_QAM = 0,
    LIB_MODULATOR_FSK = 1,
    LIB_MODULATOR_CUSTOM = 2,
};

// Constellation type; user side 0..30, library side 0..29 (29 is custom there).
enum plib_constellation_type_t : int32_t {
    PLIB_CONST_2ASK = 0,
    PLIB_CONST_PR_ASK = 1,
    PLIB_CONST_BPSK = 2,
    PLIB_CONST_QPSK = 3,
    PLIB_CONST_OQPSK = 4,
    PLIB_CONST_8PSK = 5,
    PLIB_CONST_16PSK = 6,
    PLIB_CONST_DBPSK = 7,
    PLIB_CONST_DQPSK = 8,
    PLIB_CONST_PI4_DQPSK = 9,
    PLIB_CONST_D8PSK = 10,
    PLIB_CONST_PI8_D8PSK = 11,
    PLIB_CONST_D16PSK = 12,
    PLIB_CONST_16APSK = 13,
    PLIB_CONST_32APSK = 14,
    PLIB_CONST_4QAM = 15,
    PLIB_CONST_8QAM = 16,
    PLIB_CONST_16QAM = 17,
    PLIB_CONST_32QAM = 18,
    PLIB_CONST_64QAM = 19,
    PLIB_CONST_128QAM = 20,
    PLIB_CONST_256QAM = 21,
    PLIB_CONST_512QAM = 22,
    PLIB_CONST_1024QAM = 23,
    PLIB_CONST_2FSK = 24,
    PLIB_CONST_MSK = 25,
    PLIB_CONST_4FSK = 26,
    PLIB_CONST_8FSK = 27,
    PLIB_CONST_16FSK = 28,
    PLIB_CONST_MULTITONE = 29,
    PLIB_CONST_CUSTOM = 30,
};

// Library-side constellation type: what the library's classes compare with. The codes of
// the types both sides know coincide (pinned by a test over the type table); the library's
// custom type is 29, where the user side has Multitone.
enum lib_constellation_type_t : int32_t {
    LIB_CONST_2ASK = 0,
    LIB_CONST_PR_ASK = 1,
    LIB_CONST_BPSK = 2,
    LIB_CONST_QPSK = 3,
    LIB_CONST_OQPSK = 4,
    LIB_CONST_8PSK = 5,
    LIB_CONST_16PSK = 6,
    LIB_CONST_DBPSK = 7,
    LIB_CONST_DQPSK = 8,
    LIB_CONST_PI4_DQPSK = 9,
    LIB_CONST_D8PSK = 10,
    LIB_CONST_PI8_D8PSK = 11,
    LIB_CONST_D16PSK = 12,
    LIB_CONST_16APSK = 13,
    LIB_CONST_32APSK = 14,
    LIB_CONST_4QAM = 15,
    LIB_CONST_8QAM = 16,
    LIB_CONST_16QAM = 17,
    LIB_CONST_32QAM = 18,
    LIB_CONST_64QAM = 19,
    LIB_CONST_128QAM = 20,
    LIB_CONST_256QAM = 21,
    LIB_CONST_512QAM = 22,
    LIB_CONST_1024QAM = 23,
    LIB_CONST_2FSK = 24,
    LIB_CONST_MSK = 25,
    LIB_CONST_4FSK = 26,
    LIB_CONST_8FSK = 27,
    LIB_CONST_16FSK = 28,
    LIB_CONST_CUSTOM = 29,
};

// Filter type, the same on both sides.
enum plib_filter_type_t : int32_t {
    PLIB_FILTER_NONE = 0,
    PLIB_FILTER_RAISED_COSINE = 1,
    PLIB_FILTER_ROOT_COSINE = 2,
    PLIB_FILTER_GAUSSIAN = 3,
    PLIB_FILTER_HALF_SINE = 4,
};

#pragma once
// The waveform file: a Latin-1 header of comma-separated keys and values ending in
// "IQData,", then little-endian signed 16-bit I/Q pairs. The same bytes are the download
// payload. Building reads the view model; importing applies the header through its setters.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "lib_types.h"

class vm_main_t;

class vm_waveform_file_t {
public:
    // The FileName field holds Latin-1 without commas: a comma is left out, and a character
    // beyond Latin-1 is written as %XX escapes of its UTF-8 bytes.
    static QString build_header(const vm_main_t& vm, const QString& file_name);
    // A name in the file system's bytes as text for the header: UTF-8 decoded, and each byte
    // that is not part of a UTF-8 character escaped as %XX.
    static QString header_file_name(const QByteArray& native_name);
    static QByteArray build_file(const vm_main_t& vm, const QString& file_name);
    static void import_bytes(vm_main_t& vm, const QByteArray& bytes);
    // False (with the field and value) when a field's value cannot be read; the fields the
    // header does not know are listed in unknown.
    static bool check_header(const QByteArray& header, QString& error, QStringList& unknown);
    // Applies the settings of a header ("...,IQData,") without touching the samples; returns
    // the values the setters changed ("SymbolLength=0 taken as 100 (range 100 to ...)").
    static QStringList import_header(vm_main_t& vm, const QByteArray& header);
    // True when the header names at least one setting of a design (a header without any
    // would reset nothing but mislead).
    static bool names_a_setting(const QByteArray& header);
    // The first bytes of a file, at most MAX_HEADER: enough for any header, whatever the
    // file's size. Empty when the file cannot be read (reason in *error).
    static QByteArray read_head(const QString& path, QString* error = nullptr, qint64* size = nullptr);
    static constexpr qint64 MAX_HEADER = 65536;

    // The native coding: qRound(x * 32768) - 1, saturated to 16 bits (0.0 is stored as -1,
    // and a reader that takes n / 32768 sees -1 LSB of DC); NaN codes as 0.0.
    static int16_t encode_component(double x);
    static double decode_component(int16_t n) { return (n + 1) / 32768.0; }
    static QByteArray encode_samples(const lib_iq_data_arr_t& samples);
    static lib_iq_data_arr_t decode_samples(const QByteArray& bytes, int offset);
    // Position of the "," that ends "IQData", or -1 when the file has no header.
    static int header_end(const QByteArray& bytes);

private:
    static void _apply_key(vm_main_t& vm, const QString& key, const QString& value);
};

#pragma once
// Number formatting with engineering (SI) prefixes for chart axes and value fields.
// Stateless free functions; units are appended by the callers.

#include <QString>

QString format_fixed(double x, unsigned decimals);
QString format_significant(double x, unsigned digits);
int eng_prefix_index(double x);
QString eng_prefix_symbol(int index);
// Scale that brings a value into the range of prefix `index` (1e3 for "m", 1e-3 for "k").
double eng_prefix_scale(int index);
QString format_eng(double x, unsigned precision, bool significant);
void strip_trailing_zeros(QString& s);
// "1.2345 MHz", "250 ns", "12 Hz": six significant digits at most, trailing zeros dropped.
QString format_quantity(double x, const QString& unit, unsigned digits = 6);

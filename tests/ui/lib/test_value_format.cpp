/*
 * Checks number formatting against tables of inputs and exact expected strings; each failure
 * prints the input that caused it.
 */
#include <gtest/gtest.h>

#include "ui_value_format.h"

TEST(value_format, engineering_prefixes)
{
    struct row { double x; unsigned p; bool significant; const char* text; };
    // Rounding comes before the choice of prefix: 999.999 would read 1000.00, so it becomes 1.00
    // k, while 999.994 stays 999.99.
    const row rows[] = {
        {1500, 2, false, "1.50 k"},
        {0.25, 2, false, "250.00 m"},
        {999.999, 2, false, "1.00 k"},
        {-2000000, 2, false, "-2.00 M"},
        {0, 2, false, "0.00"},
        {1e-17, 2, false, "0.00"},
        {1e-16, 2, false, "0.10 f"},
        {1e15, 2, false, "1.00e+15"},
        {999e12, 2, false, "999.00 T"},
        {1, 2, false, "1.00"},
        {999.996, 2, false, "1.00 k"},
        {999.994, 2, false, "999.99"},
        {1500, 4, true, "1.500 k"},
        {0.25, 4, true, "250.0 m"},
        {2.5e-6, 2, false, "2.50 \u03bc"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(format_eng(r.x, r.p, r.significant).toStdString(), r.text) << r.x;

    // Index 8 means no prefix and each factor of 1000 moves it by one: 5e13 is 50 T, four steps
    // up, so 12.
    EXPECT_EQ(eng_prefix_index(1), 8);
    EXPECT_EQ(eng_prefix_index(0.5), 7);
    EXPECT_EQ(eng_prefix_index(1500), 9);
    EXPECT_EQ(eng_prefix_index(5e13), 12);
}

TEST(value_format, significant_digits_and_stripping)
{
    struct row { double x; const char* text; };
    const row digits[] = {{1.23456, "1.235"}, {12.3456, "12.35"}, {1234.5, "1235"}, {0.5, "0.500"}};
    for (const auto& r : digits)
        EXPECT_EQ(format_significant(r.x, 4).toStdString(), r.text) << r.x;

    // Only zeros behind a decimal point may go: 100 keeps its own, and exponent forms come back
    // unchanged, so 1.00e+20 cannot turn into 1.00e+2.
    const std::pair<const char*, const char*> strip[] = {
        {"1.50 k", "1.5 k"}, {"2.00 M", "2 M"}, {"250.00 m", "250 m"}, {"0.00", "0"},
        {"100", "100"},      {"10.05", "10.05"}, {"1.00e+15", "1.00e+15"}, {"100.0 k", "100 k"},
        {"5.98e+20", "5.98e+20"}, {"1.00e+20", "1.00e+20"}, {"2.5e-10", "2.5e-10"},
    };
    for (const auto& [in, out] : strip) {
        QString s = in;
        strip_trailing_zeros(s);
        EXPECT_EQ(s.toStdString(), out) << in;
    }
}

#include "lib_report.h"

#include <iostream>

void lib_report_t::line(const std::string& where, const std::string& text)
{
    std::cout << where << " Report: " << text << "\n" << std::flush;
}

void lib_report_t::raw(const std::string& text)
{
    std::cout << text << std::flush;
}

/*
 * Writes reports to one process-wide stream, held by pointer and not owned, so a stream set here
 * must outlive every later report.
 */
#include "lib_report.h"

#include <atomic>
#include <iostream>

namespace {
std::atomic<std::ostream*> g_stream{&std::cout};
}

void lib_report_t::set_stream(std::ostream* stream)
{
    // Null restores standard output.
    g_stream = stream ? stream : &std::cout;
}

void lib_report_t::line(const std::string& where, const std::string& text)
{
    std::ostream& os = *g_stream.load();
    os << where << " Report: " << text << "\n" << std::flush;
}

void lib_report_t::raw(const std::string& text)
{
    std::ostream& os = *g_stream.load();
    os << text << std::flush;
}

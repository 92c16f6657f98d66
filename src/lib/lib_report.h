#pragma once
// Report lines of the signal library: the library never throws across its boundary;
// a failed precondition writes one flushed line to standard output instead.

#include <ostream>
#include <sstream>
#include <string>

class lib_report_t {
public:
    // "<where> Report: <text>\n", flushed.
    static void line(const std::string& where, const std::string& text);
    // Text exactly as given, without a line end of its own, flushed.
    static void raw(const std::string& text);
    // Where reports go: standard output by default; the command-line tool keeps standard
    // output for its result and sends them to standard error.
    static void set_stream(std::ostream* stream);

    // Formats a value the way a default-formatted output stream does.
    template <typename T>
    static std::string str(const T& value)
    {
        std::ostringstream os;
        os << value;
        return os.str();
    }
};

/*
 * Sorts a resource string into a kind and fills in host, device and port. parse() splits the text
 * into fields, checks them with the helpers above it, and picks the kind from the number of fields
 * and the last keyword. The kind stays INVALID until a branch accepts the string, and the host is
 * filled in only at the very end, so a rejected string leaves it empty.
 */
#include "visa_address.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Splits at "::", except inside brackets (an IPv6 host holds colons).
std::vector<std::string> fields(const std::string& text)
{
    // Starting with one field makes an empty text give one empty field, not none.
    // "TCPIP0::[fe80::1]::inst0" gives three fields: depth is 1 inside the brackets, so the colons
    // there stay in the host.
    std::vector<std::string> out(1);
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (depth == 0 && c == ':' && i + 1 < text.size() && text[i + 1] == ':') {
            out.emplace_back();
            ++i;
        } else {
            out.back() += c;
        }
    }
    return out;
}

bool is_interface(const std::string& field, const std::string& name)
{
    const std::string f = upper(field);
    if (f.compare(0, name.size(), name) != 0)
        return false;
    // Only digits may follow the name: "TCPIP" and "TCPIP12" pass, "TCPIPX" does not.
    return std::all_of(f.begin() + static_cast<long>(name.size()), f.end(),
                       [](unsigned char c) { return std::isdigit(c); });
}

bool valid_host(std::string& host)
{
    if (host.empty())
        return false;
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return false;
        // Changes the caller's string, so the host is stored without brackets.
        host = host.substr(1, host.size() - 2);
        return std::all_of(host.begin(), host.end(),
                           [](unsigned char c) { return std::isalnum(c) || c == ':' || c == '.' || c == '%'; });
    }
    return std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; });
}

bool valid_port(const std::string& text, int& port)
{
    // At most five digits, so stoi cannot overflow; 99999 gets this far and fails the range check
    // below.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return false;
    port = std::stoi(text);
    return port > 0 && port < 65536;
}

}  // namespace

visa_address_t visa_address_t::parse(const std::string& resource)
{
    visa_address_t a;
    const std::vector<std::string> f = fields(resource);
    if (f.empty() || f[0].empty())
        return a;
    if (!is_interface(f[0], "TCPIP")) {
        for (const char* other : {"USB", "GPIB", "ASRL", "VXI", "PXI"})
            if (is_interface(f[0], other))
                a.kind = kind_t::NOT_NETWORK;
        return a;
    }
    if (f.size() < 2 || f.size() > 4)
        return a;
    std::string host = f[1];
    if (!valid_host(host))
        return a;
    const std::string last = upper(f.back());
    // Three fields ending in SOCKET lack the port; they match no branch and stay INVALID.
    if (f.size() == 4 && last == "SOCKET") {
        if (!valid_port(f[2], a.port))
            return a;
        a.kind = kind_t::SOCKET;
    } else if (f.size() == 2 || (f.size() == 3 && last == "INSTR")) {
        a.device = "inst0";
        a.kind = kind_t::VXI11;
    } else if ((f.size() == 3 && last != "SOCKET") || (f.size() == 4 && last == "INSTR")) {
        a.device = f[2];
        if (a.device.empty())
            return a;
        a.kind = kind_t::VXI11;
    } else {
        return a;
    }
    if (a.kind == kind_t::VXI11 && upper(a.device).compare(0, 6, "HISLIP") == 0) {
        // "hislip0" or "hislip0,4881": the sub-address, and the port after a comma.
        const size_t comma = a.device.find(',');
        a.port = HISLIP_PORT;
        if (comma != std::string::npos) {
            // For "hislip0,4881" this reads 4881 and the device is then cut to "hislip0";
            // "hislip0," fails on the empty port. Failures return a fresh object because a.kind is
            // already VXI11 here.
            if (!valid_port(a.device.substr(comma + 1), a.port))
                return visa_address_t{};
            a.device.resize(comma);
        }
        if (a.device.size() > 256)
            return visa_address_t{};
        a.kind = kind_t::HISLIP;
    }
    a.host = host;
    return a;
}

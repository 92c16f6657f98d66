/*
 * Turns status codes into text from one constant table. name() and meaning() each look the code up
 * through find(), and describe() joins the two, so a new status needs only a new row.
 */
#include "visa_status.h"

#include <cstdio>

using namespace tarvex_visa;

namespace {

struct entry_t {
    ViStatus status;
    const char* name;
    const char* meaning;
};

// The order of the rows does not matter while the codes differ, because the search goes by value.
// A code without a row is still printable through name().
const entry_t TABLE[] = {
    {VI_SUCCESS, "VI_SUCCESS", "success"},
    {VI_SUCCESS_TERM_CHAR, "VI_SUCCESS_TERM_CHAR", "termination character read"},
    {VI_SUCCESS_MAX_CNT, "VI_SUCCESS_MAX_CNT", "more data to read"},
    {VI_WARN_NULL_OBJECT, "VI_WARN_NULL_OBJECT", "no such session"},
    {VI_ERROR_SYSTEM_ERROR, "VI_ERROR_SYSTEM_ERROR", "system error"},
    {VI_ERROR_INV_OBJECT, "VI_ERROR_INV_OBJECT", "invalid session"},
    {VI_ERROR_RSRC_LOCKED, "VI_ERROR_RSRC_LOCKED", "the instrument is locked by another client"},
    {VI_ERROR_ABORT, "VI_ERROR_ABORT", "the instrument aborted the transfer"},
    {VI_ERROR_RSRC_NFOUND, "VI_ERROR_RSRC_NFOUND", "resource not found"},
    {VI_ERROR_INV_RSRC_NAME, "VI_ERROR_INV_RSRC_NAME", "invalid resource name"},
    {VI_ERROR_TMO, "VI_ERROR_TMO", "timeout"},
    {VI_ERROR_RAW_WR_PROT_VIOL, "VI_ERROR_RAW_WR_PROT_VIOL", "the instrument broke the protocol while taking data"},
    {VI_ERROR_RAW_RD_PROT_VIOL, "VI_ERROR_RAW_RD_PROT_VIOL", "the instrument's answer broke the protocol"},
    {VI_ERROR_ALLOC, "VI_ERROR_ALLOC", "out of memory"},
    {VI_ERROR_IO, "VI_ERROR_IO", "I/O error"},
    {VI_ERROR_CONN_LOST, "VI_ERROR_CONN_LOST", "connection lost"},
    {VI_ERROR_NSUP_OPER, "VI_ERROR_NSUP_OPER", "the link does not support the operation"},
};

// The pointer leads into the constant table, so it stays valid and must not be freed; null means
// the code has no row.
const entry_t* find(ViStatus status)
{
    for (const entry_t& e : TABLE)
        if (e.status == status)
            return &e;
    return nullptr;
}

}  // namespace

std::string visa_status_t::name(ViStatus status)
{
    if (const entry_t* e = find(status))
        return e->name;
    // The longest text, "status 0x" with eight digits, takes 18 bytes with its terminator. The
    // unsigned cast prints a negative code as its bit pattern, so -1 gives "status 0xFFFFFFFF".
    char text[32];
    std::snprintf(text, sizeof text, "status 0x%08X", static_cast<unsigned>(status));
    return text;
}

std::string visa_status_t::meaning(ViStatus status)
{
    const entry_t* e = find(status);
    return e != nullptr ? e->meaning : "";
}

// VI_ERROR_TMO gives "timeout (VI_ERROR_TMO)"; an unlisted code 5 has no meaning and gives just
// "status 0x00000005".
std::string visa_status_t::describe(ViStatus status)
{
    const std::string m = meaning(status);
    return m.empty() ? name(status) : m + " (" + name(status) + ")";
}

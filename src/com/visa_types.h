/*
 * Names the integer types and status codes with which the links answer their callers, so that
 * socket, RPC and device failures all arrive as one signed number.
 */
#pragma once
// The status and session types of the instrument I/O seam, with the completion codes the
// program relies on: 0 success, negative errors, positive completions and warnings.

#include <cstdint>

namespace tarvex_visa {

using ViSession = uint32_t;
using ViStatus = int32_t;
using ViUInt32 = uint32_t;
using ViUInt16 = uint16_t;

constexpr ViStatus VI_SUCCESS = 0;
// Positive because the top bit is clear. A VXI-11 read that worked may return this or
// VI_SUCCESS_MAX_CNT, so comparing its result with VI_SUCCESS alone would take good data for a
// failure.
constexpr ViStatus VI_SUCCESS_TERM_CHAR = 0x3FFF0005;
constexpr ViStatus VI_SUCCESS_MAX_CNT = 0x3FFF0006;
constexpr ViStatus VI_WARN_NULL_OBJECT = 0x3FFF0082;

// The codes have the top bit set, so as 32-bit signed values they turn negative: 0xBFFF0015
// becomes -1073807339.
constexpr ViStatus error_code(uint32_t code)
{
    return static_cast<ViStatus>(code);
}
constexpr ViStatus VI_ERROR_SYSTEM_ERROR = error_code(0xBFFF0000u);
constexpr ViStatus VI_ERROR_INV_OBJECT = error_code(0xBFFF000Eu);
constexpr ViStatus VI_ERROR_RSRC_LOCKED = error_code(0xBFFF000Fu);
constexpr ViStatus VI_ERROR_ABORT = error_code(0xBFFF0010u);
constexpr ViStatus VI_ERROR_RSRC_NFOUND = error_code(0xBFFF0011u);
constexpr ViStatus VI_ERROR_INV_RSRC_NAME = error_code(0xBFFF0012u);
constexpr ViStatus VI_ERROR_TMO = error_code(0xBFFF0015u);
constexpr ViStatus VI_ERROR_RAW_WR_PROT_VIOL = error_code(0xBFFF0034u);
constexpr ViStatus VI_ERROR_RAW_RD_PROT_VIOL = error_code(0xBFFF0035u);
constexpr ViStatus VI_ERROR_ALLOC = error_code(0xBFFF003Cu);
constexpr ViStatus VI_ERROR_IO = error_code(0xBFFF003Eu);
constexpr ViStatus VI_ERROR_CONN_LOST = error_code(0xBFFF00A6u);
constexpr ViStatus VI_ERROR_NSUP_OPER = error_code(0xBFFF0067u);

constexpr ViUInt32 VI_NO_LOCK = 0;
constexpr ViUInt32 VI_FIND_BUFLEN = 256;

}  // namespace tarvex_visa

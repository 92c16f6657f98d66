#pragma once
// An ONC RPC client over one TCP connection (record marking), for the portmapper and the
// VXI-11 core channel. Each call ends by its deadline whatever the peer does: replies with
// another transaction id are skipped (a late answer to an earlier call) but do not extend
// it, a reply longer than the caller allows is a protocol error, and a connection left in
// the middle of a record is not used again.

#include <cstdint>

#include "visa_deadline.h"
#include "visa_types.h"
#include "visa_xdr.h"

class visa_rpc_client_t {
public:
    // Takes over fd, a connected socket. The first call's transaction id is first_xid + 1
    // (known ids serve the fuzzing of replies; 0 picks one from the clock).
    explicit visa_rpc_client_t(int fd, uint32_t first_xid = 0);
    ~visa_rpc_client_t();
    visa_rpc_client_t(const visa_rpc_client_t&) = delete;
    visa_rpc_client_t& operator=(const visa_rpc_client_t&) = delete;

    // VI_SUCCESS with the procedure's results (at most max_results bytes), VI_ERROR_TMO,
    // VI_ERROR_CONN_LOST, or VI_ERROR_RAW_RD_PROT_VIOL for a reply that breaks the protocol.
    tarvex_visa::ViStatus call(uint32_t program, uint32_t version, uint32_t procedure, const visa_xdr_t& args,
                               visa_xdr_t& results, uint32_t max_results, const visa_deadline_t& deadline);

private:
    tarvex_visa::ViStatus _send(uint32_t xid, uint32_t program, uint32_t version, uint32_t procedure,
                                const visa_xdr_t& args, const visa_deadline_t& deadline);
    tarvex_visa::ViStatus _receive_record(std::vector<uint8_t>& record, uint32_t max, const visa_deadline_t& deadline);
    tarvex_visa::ViStatus _accepted(visa_xdr_t& reply);

    int m_fd;
    uint32_t m_xid;
    bool m_broken = false;
};

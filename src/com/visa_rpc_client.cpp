/*
 * Makes remote procedure calls over one connected socket, one at a time. call() numbers the
 * request, _send() writes it as a single record, _receive_record() joins the fragments of a reply,
 * and _accepted() checks its header before the results are handed back. One deadline runs through
 * all these steps. m_broken is the shared state: once the stream may have stopped inside a record,
 * later calls fail at once.
 */
#include "visa_rpc_client.h"

#include <cerrno>
#include <chrono>
#include <unistd.h>

#include "visa_tcp.h"

using namespace tarvex_visa;

namespace {

// The top bit of a record mark flags the last fragment; the other 31 bits are its length.
constexpr uint32_t LAST_FRAGMENT = 0x80000000u;
constexpr uint32_t CALL = 0;
constexpr uint32_t REPLY = 1;
constexpr uint32_t RPC_VERSION = 2;
constexpr uint32_t MSG_ACCEPTED = 0;
constexpr uint32_t ACCEPT_SUCCESS = 0;
constexpr uint32_t MAX_AUTH = 400;     // the largest authenticator the protocol allows
constexpr uint32_t REPLY_HEADER = 24;  // xid, type, reply status, empty verifier, accept status

}  // namespace

// Mixing in the process id makes it unlikely that two processes start from the same number.
visa_rpc_client_t::visa_rpc_client_t(int fd, uint32_t first_xid)
    : m_fd(fd),
      m_xid(first_xid != 0 ? first_xid
                           : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                 static_cast<uint32_t>(getpid()))
{
}

// The client owns the descriptor, which is why it cannot be copied: two owners would close it
// twice.
visa_rpc_client_t::~visa_rpc_client_t()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ViStatus visa_rpc_client_t::_send(uint32_t xid, uint32_t program, uint32_t version, uint32_t procedure,
                                  const visa_xdr_t& args, const visa_deadline_t& deadline)
{
    visa_xdr_t head;
    // The header is ten 4-byte words, and the mark does not count itself: 16 bytes of arguments
    // give length 56 and mark 0x80000038.
    const uint32_t length = 40 + static_cast<uint32_t>(args.bytes().size());
    head.put_u32(LAST_FRAGMENT | length);
    for (uint32_t word : {xid, CALL, RPC_VERSION, program, version, procedure, 0u, 0u, 0u, 0u})
        head.put_u32(word);  // the last four: no credentials, no verifier
    if (!visa_tcp_t::send_all(m_fd, head.bytes().data(), head.bytes().size(), deadline) ||
        !visa_tcp_t::send_all(m_fd, args.bytes().data(), args.bytes().size(), deadline)) {
        m_broken = true;  // part of a record may have gone out
        return visa_tcp_t::failure_status(VI_ERROR_CONN_LOST);
    }
    return VI_SUCCESS;
}

ViStatus visa_rpc_client_t::_receive_record(std::vector<uint8_t>& record, uint32_t max, const visa_deadline_t& deadline)
{
    record.clear();
    bool last = false;
    while (!last) {
        uint8_t mark[4];
        if (!visa_tcp_t::receive_all(m_fd, mark, 4, deadline)) {
            // Nothing of this record read yet: a late reply can still be told apart by its id.
            m_broken = m_broken || !record.empty() || errno != ETIMEDOUT;
            return visa_tcp_t::failure_status(VI_ERROR_CONN_LOST);
        }
        const uint32_t word = uint32_t(mark[0]) << 24 | uint32_t(mark[1]) << 16 | uint32_t(mark[2]) << 8 | mark[3];
        last = (word & LAST_FRAGMENT) != 0;
        // A mark of 0x8000001C, for example, announces a last fragment of 28 bytes.
        const uint32_t length = word & ~LAST_FRAGMENT;
        // max covers the fragments together. The subtraction cannot wrap, since this test keeps
        // record.size() at or below max.
        if (length > max - record.size()) {
            m_broken = true;  // never sized by the peer: the rest of the record is left unread
            return VI_ERROR_RAW_RD_PROT_VIOL;
        }
        const size_t at = record.size();
        record.resize(at + length);
        if (!visa_tcp_t::receive_all(m_fd, record.data() + at, length, deadline)) {
            m_broken = true;
            return visa_tcp_t::failure_status(VI_ERROR_CONN_LOST);
        }
    }
    return VI_SUCCESS;
}

// Reads the header fields in wire order and leaves the cursor at the first result byte, where
// call() picks up. A denied call and an accepted one that failed both count as protocol errors.
ViStatus visa_rpc_client_t::_accepted(visa_xdr_t& reply)
{
    uint32_t reply_status = 0, flavor = 0, accept_status = 0;
    const uint8_t* verifier = nullptr;
    uint32_t verifier_length = 0;
    if (!reply.get_u32(reply_status) || reply_status != MSG_ACCEPTED || !reply.get_u32(flavor) ||
        !reply.get_opaque(verifier, verifier_length, MAX_AUTH) || !reply.get_u32(accept_status) ||
        accept_status != ACCEPT_SUCCESS)
        return VI_ERROR_RAW_RD_PROT_VIOL;
    return VI_SUCCESS;
}

ViStatus visa_rpc_client_t::call(uint32_t program, uint32_t version, uint32_t procedure, const visa_xdr_t& args,
                                 visa_xdr_t& results, uint32_t max_results, const visa_deadline_t& deadline)
{
    if (m_broken || m_fd < 0)
        return VI_ERROR_CONN_LOST;
    const uint32_t xid = ++m_xid;
    ViStatus status = _send(xid, program, version, procedure, args, deadline);
    if (status != VI_SUCCESS)
        return status;
    // Room is left for the largest verifier: with max_results 100 a record may have 24 + 400 + 100
    // = 524 bytes.
    const uint32_t max = REPLY_HEADER + MAX_AUTH + max_results;
    // If call 8 timed out before its reply began, call 9 may read that reply first, see id 8 and
    // go on to the next record.
    for (;;) {
        std::vector<uint8_t> record;
        status = _receive_record(record, max, deadline);
        if (status != VI_SUCCESS)
            return status;
        visa_xdr_t reply(std::move(record));
        uint32_t got_xid = 0, type = 0;
        // A malformed reply does not set m_broken: its record was read to the end, so the stream
        // stands at a record boundary.
        if (!reply.get_u32(got_xid) || !reply.get_u32(type))
            return VI_ERROR_RAW_RD_PROT_VIOL;
        if (got_xid != xid || type != REPLY)
            continue;  // not the answer to this call; the deadline still runs
        status = _accepted(reply);
        if (status != VI_SUCCESS)
            return status;
        // Copies the unread tail into results of its own: a 28-byte record with an empty verifier
        // leaves 4 bytes.
        std::vector<uint8_t> rest(reply.bytes().end() - static_cast<long>(reply.remaining()), reply.bytes().end());
        results = visa_xdr_t(std::move(rest));
        return VI_SUCCESS;
    }
}

#pragma once
// One open connection to an instrument inside the built-in I/O backend: VXI-11 or a raw
// socket. Writes carry a whole message; reads return one piece of an answer with the
// status that tells whether the message has ended.

#include <cstdint>
#include <functional>
#include <string>

#include "visa_types.h"

class visa_link_t {
public:
    using progress_t = std::function<void(uint64_t done, uint64_t total)>;

    virtual ~visa_link_t() = default;
    // Sends all count bytes as one message; written tells how many went out.
    virtual tarvex_visa::ViStatus write(const uint8_t* data, uint32_t count, uint32_t& written) = 0;
    // Up to count bytes of the answer: VI_SUCCESS when the message ended with them,
    // VI_SUCCESS_MAX_CNT when more follows, an error status otherwise.
    virtual tarvex_visa::ViStatus read(uint8_t* buffer, uint32_t count, uint32_t& got) = 0;
    // Device clear: the instrument drops its input and output queues and ends what it was
    // parsing; what was left unread here is dropped too.
    virtual tarvex_visa::ViStatus clear() { return tarvex_visa::VI_ERROR_NSUP_OPER; }
    // The IEEE 488.2 status byte, read beside the message exchange.
    virtual tarvex_visa::ViStatus read_stb(uint16_t& stb)
    {
        stb = 0;
        return tarvex_visa::VI_ERROR_NSUP_OPER;
    }

    void set_timeout(uint32_t ms) { m_timeoutMs = ms; }
    uint32_t timeout() const { return m_timeoutMs; }
    void set_progress(progress_t progress) { m_progress = std::move(progress); }
    // What the instrument said about the last failure in its own words (HiSLIP's Error and
    // FatalError texts); empty where it said nothing.
    const std::string& peer_text() const { return m_peerText; }

protected:
    void _report(uint64_t done, uint64_t total) const
    {
        if (m_progress)
            m_progress(done, total);
    }

    uint32_t m_timeoutMs = 2000;  // the usual default I/O timeout of an instrument session
    progress_t m_progress;
    std::string m_peerText;
};

#pragma once
// A HiSLIP instrument (TCPIP::host::hislip0[,port]::INSTR): a synchronous channel for data
// and an asynchronous one for control, both to the same port. A write goes out as Data
// messages and a DataEnd, each within the size the server accepts (its 16-byte header
// counted); a read collects Data until DataEnd. Error and FatalError from the server become
// statuses, their text kept. Every wait ends by the operation's deadline, and no length the
// server announces sizes memory before it is checked.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "visa_link.h"

class visa_deadline_t;

class visa_hislip_link_t : public visa_link_t {
public:
    // What this client accepts in one message (the usual 1 MiB).
    static constexpr uint64_t OWN_MAXIMUM = uint64_t(1) << 20;
    // The least a server must take in one message beside the header.
    static constexpr uint64_t LEAST_PAYLOAD = 64;

    ~visa_hislip_link_t() override;

    tarvex_visa::ViStatus open(const std::string& host, int port, const std::string& sub_address,
                               uint32_t timeout_ms);
    // The same over channels the caller connects (a fuzz target's socket pairs): called for
    // the synchronous channel, then the asynchronous one; a descriptor, or -1.
    using connector_t = std::function<int(const visa_deadline_t&)>;
    tarvex_visa::ViStatus open_with(const connector_t& connect, const std::string& sub_address, uint32_t timeout_ms);
    tarvex_visa::ViStatus write(const uint8_t* data, uint32_t count, uint32_t& written) override;
    tarvex_visa::ViStatus read(uint8_t* buffer, uint32_t count, uint32_t& got) override;
    // Device clear (AsyncDeviceClear, then DeviceClearComplete on the synchronous channel;
    // message ids start again) and the status byte (AsyncStatusQuery).
    tarvex_visa::ViStatus clear() override;
    tarvex_visa::ViStatus read_stb(uint16_t& stb) override;
    uint64_t server_maximum() const { return m_serverMaximum; }
    bool overlapped() const { return m_overlapped; }
    // The protocol version both sides speak (major in the high byte): 1.0 with any server
    // of 1.0 or later.
    uint32_t version() const { return m_version; }

private:
    struct header_t {
        uint8_t type = 0;
        uint8_t control = 0;
        uint32_t parameter = 0;
        uint64_t length = 0;
    };
    tarvex_visa::ViStatus _send(int fd, uint8_t type, uint8_t control, uint32_t parameter, const uint8_t* payload,
                                uint64_t length, const visa_deadline_t& deadline);
    // The next message; its payload only when it is at most `most` bytes long.
    tarvex_visa::ViStatus _receive(int fd, header_t& h, std::vector<uint8_t>& payload, uint64_t most,
                                   const visa_deadline_t& deadline);
    tarvex_visa::ViStatus _server_error(const header_t& h, const std::vector<uint8_t>& payload);
    tarvex_visa::ViStatus _broken(tarvex_visa::ViStatus status);
    // Closes after a failed phase of opening, naming it where the server said nothing.
    tarvex_visa::ViStatus _phase_failed(tarvex_visa::ViStatus status, const char* phase);
    // An Error or FatalError the server has sent meanwhile on the synchronous channel, as a
    // status with its text; VI_SUCCESS when there is none.
    tarvex_visa::ViStatus _refusal(const visa_deadline_t& deadline);
    bool _async_alive() const;
    // Reads on fd until a message of the type arrives (others are read past); an error ends it.
    tarvex_visa::ViStatus _await(int fd, uint8_t type, header_t& h, const visa_deadline_t& deadline);
    void _close();

    int m_sync = -1;
    int m_async = -1;
    uint32_t m_messageId = 0xffffff00u;
    uint32_t m_lastSent = 0xfffffefeu;
    bool m_rmtDelivered = false;  // a whole reply was handed over since the last message sent
    bool m_overlapped = false;
    uint64_t m_serverMaximum = 0;
    uint32_t m_version = 0;
    std::deque<std::pair<header_t, std::vector<uint8_t>>> m_early;  // replies that came during a write
    std::vector<uint8_t> m_reply;  // received and not yet handed out
    size_t m_replyAt = 0;
    bool m_replyEnded = false;
};

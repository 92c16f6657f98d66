#pragma once
// The built-in backend: network instruments over VXI-11 and raw sockets, written for this
// program. Finding lists the configured resources; USB, GPIB and serial are not reachable.

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "visa_backend.h"

class visa_link_t;

class visa_builtin_backend_t : public visa_backend_t {
public:
    // resources: what a search may report (the program's configured instruments).
    explicit visa_builtin_backend_t(std::vector<std::string> resources);

    const char* name() const override { return "built-in"; }
    tarvex_visa::ViStatus open_default_rm(tarvex_visa::ViSession* rm) override;
    tarvex_visa::ViStatus find_rsrc(tarvex_visa::ViSession rm, const char* expr, tarvex_visa::ViSession* list,
                                    tarvex_visa::ViUInt32* count, char* desc) override;
    tarvex_visa::ViStatus find_next(tarvex_visa::ViSession list, char* desc) override;
    tarvex_visa::ViStatus open(tarvex_visa::ViSession rm, const char* name, tarvex_visa::ViUInt32 mode,
                               tarvex_visa::ViUInt32 timeout_ms, tarvex_visa::ViSession* vi) override;
    tarvex_visa::ViStatus close(tarvex_visa::ViSession vi) override;
    tarvex_visa::ViStatus write(tarvex_visa::ViSession vi, const unsigned char* buf, tarvex_visa::ViUInt32 count,
                                tarvex_visa::ViUInt32* written) override;
    tarvex_visa::ViStatus read(tarvex_visa::ViSession vi, unsigned char* buf, tarvex_visa::ViUInt32 count,
                               tarvex_visa::ViUInt32* got) override;
    void set_timeout(tarvex_visa::ViSession vi, tarvex_visa::ViUInt32 ms) override;
    tarvex_visa::ViStatus clear(tarvex_visa::ViSession vi) override;
    tarvex_visa::ViStatus read_stb(tarvex_visa::ViSession vi, tarvex_visa::ViUInt16* stb) override;
    void set_progress(tarvex_visa::ViSession vi, progress_t progress) override;
    std::string peer_text(tarvex_visa::ViSession vi) override;
    std::string open_failure_text() override;

    // A VISA search expression ("?" one character, "*" any run, case-insensitive) against a name.
    static bool matches(const std::string& expr, const std::string& name);

private:
    struct find_list_t {
        std::vector<std::string> names;
        size_t next = 0;
    };
    std::shared_ptr<visa_link_t> _link(tarvex_visa::ViSession vi);
    tarvex_visa::ViSession _new_session();

    std::mutex m_mutex;  // guards the tables only, never held during I/O
    std::vector<std::string> m_resources;
    tarvex_visa::ViSession m_nextSession = 1;
    std::map<tarvex_visa::ViSession, bool> m_managers;
    std::map<tarvex_visa::ViSession, find_list_t> m_finds;
    std::map<tarvex_visa::ViSession, std::shared_ptr<visa_link_t>> m_links;
};

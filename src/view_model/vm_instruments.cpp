/*
 * Lists instruments through the shared worker object and downloads waveforms on sessions of their
 * own. Listing calls the worker directly and collects its answers from signals, so one mutex lets
 * a single listing run at a time. A download takes the mutex of its resource, opens a session,
 * identifies the instrument and then sends the payload, all in the calling thread. Its result
 * carries the reason when a step fails.
 */
#include "vm_instruments.h"

#include <mutex>

#include "com_command_set.h"
#include "com_download.h"
#include "com_main.h"
#include "visa_resource.h"
#include "visa_resource_manager.h"
#include "visa_tcp.h"
#include <map>
#include <memory>

namespace {

constexpr uint32_t OPEN_TIMEOUT_MS = 2000;

std::mutex& jobs()
{
    static std::mutex m;
    return m;
}

// The guard protects only the lookup and is released on return; the caller then locks the
// instrument's own mutex. Entries are not erased, so the returned reference stays valid.
std::mutex& instrument_lock(const QString& resource)
{
    static std::mutex guard;
    static std::map<QString, std::unique_ptr<std::mutex>> locks;  // one per instrument, kept
    std::lock_guard<std::mutex> held(guard);
    std::unique_ptr<std::mutex>& m = locks[resource];
    if (!m)
        m = std::make_unique<std::mutex>();
    return *m;
}

}  // namespace

QString vm_instruments_t::resource_of(const QString& given)
{
    // A "::" marks a full resource string; other text is turned into one.
    return given.contains("::") ? given : com_main_t::resource_name_for(given);
}

QStringList vm_instruments_t::list(bool discover, QString* summary)
{
    std::lock_guard<std::mutex> lock(jobs());
    com_main_t* worker = com_main_t::instance();
    if (discover) {
        auto said = QObject::connect(worker, &com_main_t::sig_discovery_finished, [summary](const QString& text) {
            if (summary)
                *summary = text;
        });
        worker->discover_resources();  // no thread here: the call runs at once
        // The connection is cut before returning, as its lambda writes through the caller's
        // pointer.
        QObject::disconnect(said);
    }
    QStringList names;
    auto c = QObject::connect(worker, &com_main_t::sig_list_resources, [&](const QVector<QString>& found) {
        // Each signal carries a whole list, so a later one replaces the earlier names.
        names.clear();
        for (const QString& n : found)
            names << n;
    });
    worker->update_resource_list();  // no thread here: the call runs at once
    QObject::disconnect(c);
    return names;
}

vm_download_result_t vm_instruments_t::download(const QByteArray& payload, const QString& given,
                                                uint32_t base_timeout_ms, const std::atomic<bool>* cancel,
                                                const com_command_set_t* commands, const QMap<QString, QString>& values)
{
    // The destructor clears the flag on each way out. Being declared first, it outlives the
    // session, whose closing may still wait.
    struct watch_t {  // this thread's waits end on *cancel, for this call only
        explicit watch_t(const std::atomic<bool>* flag) { visa_tcp_t::cancel_on(flag); }
        ~watch_t() { visa_tcp_t::cancel_on(nullptr); }
    } watch(cancel);
    vm_download_result_t r;
    // Resolved before locking, so an address and its full resource string share one mutex.
    r.resource = resource_of(given);
    // One download at a time to one instrument; others go on beside it.
    std::lock_guard<std::mutex> lock(instrument_lock(r.resource));
    com_main_t::configure_io();
    visa_resource_manager_t manager;
    // Declared after the lock and the manager, the session is destroyed before both, and the next
    // download starts once this one is closed.
    visa_resource_t session(r.resource, &manager);
    session.open(tarvex_visa::VI_NO_LOCK, OPEN_TIMEOUT_MS);
    // The identification doubles as the connection test: an empty answer counts as not connected.
    r.idn = session.idn();
    r.connected = !r.idn.isEmpty();
    if (!r.connected) {
        // The reason must not stay empty here, since an empty reason stands for success below.
        r.reason = session.last_error().isEmpty() ? "no reason given" : session.last_error();
        return r;
    }
    const uint32_t base = base_timeout_ms > 0 ? base_timeout_ms : com_main_t::configured_base_timeout_ms();
    const uint32_t timeout = com_download_t::timeout_ms(base, payload.size());
    r.reason = com_download_t::run(session, payload, commands != nullptr ? *commands : com_command_set_t(), values,
                                   timeout, {}, &r.log);
    r.ok = r.reason.isEmpty();
    return r;
}

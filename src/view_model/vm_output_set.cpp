/*
 * Writes a set of output files so that no target is touched before all contents are on hand.
 * stage() writes each one to a hidden temporary beside its target, and commit() then renames them
 * into place one after another. Whatever is not committed is deleted by the destructor. After
 * remove_on_signals() has been called, SIGINT and SIGTERM delete the temporaries too, found
 * through a fixed table of slots that stage() fills.
 */
#include "vm_output_set.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporaries a signal handler must remove: fixed storage, so that the handler needs
// nothing but unlink().
constexpr int SLOTS = 32;
constexpr size_t PATH_BYTES = 4096 + 64;
struct slot_t {
    std::atomic<bool> used{false};
    char path[PATH_BYTES];
};
slot_t g_slots[SLOTS];

// The + 1 is the terminating zero, which is copied along because unlink() needs it. A path too
// long for the slot gives -1, just like a full table. The compare-and-exchange keeps two threads
// from taking the same slot.
int take_slot(const QByteArray& temp)
{
    if (temp.size() + 1 > static_cast<int>(PATH_BYTES))
        return -1;
    for (int i = 0; i < SLOTS; ++i) {
        bool expected = false;
        if (g_slots[i].used.load() || !g_slots[i].used.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(g_slots[i].path, temp.constData(), static_cast<size_t>(temp.size()) + 1);
        return i;
    }
    return -1;  // more outputs than slots at once: still written, only not removed on a signal
}

void free_slot(int slot)
{
    if (slot >= 0)
        g_slots[slot].used.store(false);
}

// _exit() ends the process without running destructors, so the handler must do the deleting
// itself. The exit code follows the shell's custom: 130 for SIGINT (2), 143 for SIGTERM (15).
extern "C" void remove_and_exit(int signal_number)
{
    for (slot_t& s : g_slots)
        if (s.used.load())
            ::unlink(s.path);
    ::_exit(128 + signal_number);
}

// The temporary lies in the target's own directory because rename() cannot cross file systems. For
// "out/a.wav" in process 123 the first name is "out/.a.wav.tarvex-123-0"; the counter keeps later
// ones apart.
QByteArray temp_path_for(const QByteArray& path)
{
    static std::atomic<unsigned> counter{0};
    const int slash = path.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray() : path.left(slash + 1);
    const QByteArray base = path.mid(slash + 1);
    return dir + '.' + base + ".tarvex-" + QByteArray::number(static_cast<qint64>(::getpid())) + '-' +
           QByteArray::number(counter++);
}

// write() may take only part of the data, so the loop goes on from where it stopped, at most 1 GiB
// per call. An interrupted call is repeated. Empty data succeeds without any write.
bool write_all(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(std::min<qint64>(size, qint64(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Holds SIGINT and SIGTERM back for its lifetime (they are delivered afterwards).
class signals_held_t {
public:
    // The old mask is kept and put back, so a signal the caller had already blocked stays blocked.
    signals_held_t()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~signals_held_t() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }

private:
    sigset_t m_old;
};

}  // namespace

QString vm_output_set_t::display(const QByteArray& path)
{
    return QString::fromUtf8(path);
}

vm_output_set_t::~vm_output_set_t()
{
    for (const staged_t& s : m_staged) {
        ::unlink(s.temp.constData());
        free_slot(s.slot);
    }
}

// May be called many times before one commit(). On failure error is filled and the target is still
// as it was.
bool vm_output_set_t::stage(const QByteArray& path, const QByteArray& bytes, QString& error)
{
    struct stat target {};
    if (::stat(path.constData(), &target) == 0 && S_ISDIR(target.st_mode)) {
        // Found now, not when the set is put in place half-way.
        return _failed(path, EISDIR, error);
    }
    const QByteArray temp = temp_path_for(path);
    const int slot = take_slot(temp);
    // O_EXCL makes the open fail if the name exists, so no other file is overwritten.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        free_slot(slot);
        return _failed(path, errno, error);
    }
    // Recorded before the first byte is written, so that the destructor also removes a temporary
    // whose writing fails.
    m_staged.push_back({path, temp, slot});
    if (S_ISREG(target.st_mode))
        ::fchmod(fd, target.st_mode & 07777);  // a replaced file keeps its permissions
    const bool written = write_all(fd, bytes.constData(), bytes.size());
    // Saved at once, because close() may overwrite errno.
    const int write_errno = errno;
    const bool closed = ::close(fd) == 0;  // a network file system may report only here
    if (!written || !closed)
        return _failed(path, !written ? write_errno : errno, error);
    return true;
}

// Stops at the first rename that fails; files renamed before it stay in place. Signals are held so
// that none arrives between a rename and the release of its slot.
bool vm_output_set_t::commit(QString& error)
{
    const signals_held_t held;
    for (size_t i = 0; i < m_staged.size(); ++i) {
        staged_t& s = m_staged[i];
        if (::rename(s.temp.constData(), s.path.constData()) != 0)
            return _failed(s.path, errno, error);  // the rest are removed with the set
        free_slot(s.slot);
        // Marks the entry as done: should a later rename fail, the destructor finds an empty path
        // and no slot for it.
        s.slot = -1;
        s.temp.clear();
    }
    m_staged.clear();
    return true;
}

// Always returns false, so callers can return its result directly. m_reason keeps the system's
// text without the path.
bool vm_output_set_t::_failed(const QByteArray& path, int error_number, QString& error)
{
    m_reason = QString::fromLocal8Bit(std::strerror(error_number));
    error = "cannot write " + display(path) + ": " + m_reason;
    return false;
}

void vm_output_set_t::remove_on_signals()
{
    struct sigaction action {};
    action.sa_handler = remove_and_exit;
    // Each signal is blocked while the handler runs for the other, so the clean-up is not
    // interrupted half-way.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

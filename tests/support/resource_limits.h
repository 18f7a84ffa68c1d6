#pragma once
// Limits a test puts on its own process for a while: how far its address
// space may grow, and how large any file it writes may become.
#include <QFile>
#include <QString>

#include <csignal>
#include <sys/resource.h>

namespace qlt::test {

// The process's mapped size now, in bytes (VmSize).
inline qint64 addressSpaceInUse()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readLine().split(' ').value(0).toLongLong() * 4096;
}

// The CPU time the calling thread has used so far, in milliseconds: unlike
// the wall clock, it does not grow when other work loads the machine.
inline qint64 threadCpuMs()
{
    rusage use{};
    getrusage(RUSAGE_THREAD, &use);
    return qint64(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000
           + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
}

// The CPU time the whole process has used so far, all its threads, in
// milliseconds: for work that a window hands to a thread of its own.
inline qint64 processCpuMs()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return qint64(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000
           + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
}

// While it lives, the process may map at most `extra` bytes beyond what it
// holds now: an allocation past that fails (std::bad_alloc), so work whose
// memory would grow with an attacker's file rather than with its size fails
// the test instead of the machine.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(qint64 extra)
    {
        getrlimit(RLIMIT_AS, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(addressSpaceInUse() + extra);
        setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_old); }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

private:
    rlimit m_old{};
};

// While it lives, no file of this process can grow past `bytes`: a write
// beyond fails as on a full disk (with EFBIG, the signal ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
};

} // namespace qlt::test

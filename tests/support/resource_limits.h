#pragma once
// Limits a test puts on its own process for a while: how far its address
// space may grow, and how large any file it writes may become.
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <exception>
#include <malloc.h>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The CPU time every thread of the process but the calling one has used so
// far, in milliseconds: the work a window hands to its threads, without what
// the window's own thread spends waiting for it.
inline qint64 otherThreadsCpuMs()
{
    return processCpuMs() - threadCpuMs();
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

// What a piece of work cost in a child process of its own.
struct ChildCost {
    QString failure;      // what went wrong, empty when the work finished and found nothing amiss
    qint64 cpuMs = 0;     // processor time of every thread of the child
    qint64 peakBytes = 0; // the resident peak beyond what the child held when it began
};

namespace detail {
inline qint64 statusKb(const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}
} // namespace detail

// Runs work (a callable that returns what it found wrong, or an empty text)
// in a forked child that may map `extra` bytes beyond what it holds at the
// fork and is killed after `cpuSeconds` of processor time. Threads the work
// starts count too: the CPU time is the child's, all threads, as wait4 gives it.
template <class Work>
ChildCost costInChild(qint64 extra, int cpuSeconds, Work work)
{
    ChildCost cost;
    int pipefd[2];
    if (pipe(pipefd) != 0) {
        cost.failure = QStringLiteral("no pipe");
        return cost;
    }
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipefd[0]);
        const rlimit noCore{0, 0}, cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 1};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_CPU, &cpu);
        // What earlier work freed stays resident in the allocator's free
        // lists, and the work would reuse it unseen: it goes back first.
        malloc_trim(0);
        {
            QFile clear(QStringLiteral("/proc/self/clear_refs"));
            if (clear.open(QIODevice::WriteOnly))
                clear.write("5"); // the peak starts again from here
        }
        const qint64 start = detail::statusKb("VmRSS:");
        QString failure;
        {
            const AddressSpaceLimit limit(extra);
            try {
                failure = work();
            } catch (const std::bad_alloc &) {
                failure = QStringLiteral("out of memory");
            } catch (const std::exception &e) {
                failure = QString::fromLocal8Bit(e.what());
            }
        }
        const QByteArray report = QByteArray::number((detail::statusKb("VmHWM:") - start) * 1024) + '\n' + failure.toUtf8();
        qsizetype written = 0;
        while (written < report.size()) {
            const ssize_t n = ::write(pipefd[1], report.constData() + written, size_t(report.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        _exit(0);
    }
    ::close(pipefd[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t n; child > 0 && (n = ::read(pipefd[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            report.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    ::close(pipefd[0]);
    int status = 0;
    rusage use{};
    if (child < 0 || wait4(child, &status, 0, &use) != child) {
        cost.failure = QStringLiteral("no child");
        return cost;
    }
    cost.cpuMs = qint64(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000
                 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
    const qsizetype eol = report.indexOf('\n');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || eol < 0) {
        cost.failure = WIFSIGNALED(status) ? QStringLiteral("killed by signal %1").arg(WTERMSIG(status))
                                           : QStringLiteral("the child ended without a report");
        return cost;
    }
    cost.peakBytes = report.left(eol).toLongLong();
    cost.failure = QString::fromUtf8(report.mid(eol + 1));
    return cost;
}

} // namespace qlt::test

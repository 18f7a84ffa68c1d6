// Runs a fuzz target over every file of its corpus folders, as an ordinary test.
// "-timeout=N" (as libFuzzer spells it) ends the run when one input takes more
// than N seconds of CPU, naming that input. CPU time, not the wall clock: a
// loaded machine must not fail an input that does little work.
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// What the timer's handler writes: filled before each input, so the handler
// only calls write() and _exit().
char g_ylitys[4096];
size_t g_ylitys_pituus = 0;

void aika_loppui(int)
{
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, g_ylitys, g_ylitys_pituus);
    _exit(3);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    unsigned raja = 0;
    QStringList kansiot;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-timeout=", 9) == 0)
            raja = unsigned(std::strtoul(argv[i] + 9, nullptr, 10));
        else
            kansiot << QString::fromLocal8Bit(argv[i]);
    }
    if (raja > 0)
        std::signal(SIGPROF, aika_loppui);
    // The process's CPU time, all threads, counts down from the bound.
    const auto ajastin = [](unsigned sekunnit) {
        itimerval t{};
        t.it_value.tv_sec = time_t(sekunnit);
        setitimer(ITIMER_PROF, &t, nullptr);
    };

    int files = 0;
    QElapsedTimer kaikki;
    kaikki.start();
    qint64 hitain = -1;
    QString hitain_nimi;
    for (const QString &kansio : kansiot) {
        QDirIterator it(kansio, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
                return 1;
            }
            const QByteArray bytes = f.readAll();
            const int n = std::snprintf(g_ylitys, sizeof g_ylitys, "\n%s: took more than %u s of CPU, the bound for one input\n",
                                        qPrintable(f.fileName()), raja);
            g_ylitys_pituus = n < 0 ? 0 : std::min(size_t(n), sizeof g_ylitys - 1);
            QElapsedTimer yksi;
            yksi.start();
            if (raja > 0)
                ajastin(raja);
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            if (raja > 0)
                ajastin(0);
            if (yksi.elapsed() > hitain) {
                hitain = yksi.elapsed();
                hitain_nimi = f.fileName();
            }
            ++files;
        }
    }
    std::printf("replayed %d inputs in %.2f s", files, double(kaikki.elapsed()) / 1000.0);
    if (files > 0)
        std::printf("; slowest %s, %.2f s", qPrintable(hitain_nimi), double(hitain) / 1000.0);
    if (raja > 0)
        std::printf("; bound per input %u s", raja);
    std::printf("\n");
    return files > 0 ? 0 : 1;
}

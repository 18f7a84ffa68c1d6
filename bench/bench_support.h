#pragma once
// What the benchmark programs share: an interaction seam that answers every
// box with its "no" answer and only writes the texts to stderr, random words
// and ordinary movie cards for generated collections, and the timing loop of
// a benchmark.
#include "core/database_code.h"
#include "core/lang_code.h"
#include "platform/program_home.h"
#include "platform/interaction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <zlib.h>

namespace qlt::bench {

class SilentUi final : public Interaction {
public:
    int messageDlg(const QString &text, MsgType, Buttons) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return mrNo;
    }
    void showMessage(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    std::optional<QString> openFileName(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> saveFileName(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    int execModal(QDialog &) override { return mrCancel; }
    void beep() override {}
};

// A word of pituus letters, each one draw of rng over kirjaimet.
inline QString sana(std::mt19937 &rng, int pituus, std::u16string_view kirjaimet)
{
    QString s;
    for (int i = 0; i < pituus; ++i)
        s += QChar(kirjaimet[rng() % kirjaimet.size()]);
    return s;
}

// Lower-case words of 2 to 9 letters, separated by blanks.
inline QString lause(std::mt19937 &rng, int sanoja)
{
    static constexpr std::u16string_view kirjaimet = u"abcdefghijklmnopqrstuvwxyzäöå";
    QStringList l;
    for (int i = 0; i < sanoja; ++i)
        l << sana(rng, 2 + int(rng() % 8), kirjaimet);
    return l.join(u' ');
}

// Fills card i (1-based) of a generated collection with ordinary movie data:
// about 750 bytes of text, the plot most of it.
inline void tavallinen_kortti(TKortti &k, int i, std::mt19937 &rng)
{
    static const char *formaatit[] = {"DVD", "VHS", "Blu-ray", "S-VHS"};
    static const char *luokat[] = {"Drama", "Comedy", "Sci-Fi", "Western", "Crime", "Horror"};
    k.nimi = lause(rng, 1 + int(rng() % 4));
    k.alkup_nimi = (i % 3) ? QString() : lause(rng, 3);
    k.luokitus = QString::fromLatin1(luokat[rng() % 6]);
    k.maa = QStringLiteral("USA");
    k.kasetilla = QString::number(i);
    k.aani = QStringLiteral("Dolby Digital 5.1");
    k.paanayttelijat = lause(rng, 6);
    k.ohjaaja = lause(rng, 2);
    k.juoni = lause(rng, 40 + int(rng() % 30));
    k.kuvasuhde = QStringLiteral("16:9");
    k.sijainti = QStringLiteral("Hylly %1").arg(i / 50);
    k.formaatti = QString::fromLatin1(formaatit[rng() % 4]);
    k.kesto = QStringLiteral("%1 min").arg(80 + rng() % 100);
    k.vuosi = QString::number(1930 + rng() % 90);
    k.varit = QStringLiteral("Colour");
    k.arvosana = QString::number(rng() % 6);
    k.lisatieto_nimi[0] = QStringLiteral("Script");
    k.lisatieto[0] = lause(rng, 2);
    k.imdb_koodi = QStringLiteral("%1").arg(rng() % 9999999, 7, 10, QChar(u'0'));
    k.imdb_arvosana = QStringLiteral("%1.%2").arg(rng() % 10).arg(rng() % 10);
    k.kommentit = (i % 4) ? QString() : lause(rng, 8);
    k.extrat[rng() % 9] = true;
}

// Times f once per iteration by the wall clock (the benchmark uses manual
// time) and stores the mean seconds in ajat[nimi].
template <class F>
void mittaa(benchmark::State &state, std::map<std::string, double> &ajat, const std::string &nimi, F &&f)
{
    double yhteensa = 0;
    int kerrat = 0;
    for (auto _ : state) {
        const auto alku = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> kesto = std::chrono::steady_clock::now() - alku;
        state.SetIterationTime(kesto.count());
        yhteensa += kesto.count();
        ++kerrat;
    }
    ajat[nimi] = yhteensa / kerrat;
}

// CPU seconds the whole process has used so far.
inline double cpu_sekunnit()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Makes the temporary folder the program folder, with the English texts the
// stage holds beside the benchmark.
inline void valmistele_koti(const QTemporaryDir &koti)
{
    QDir().mkpath(koti.path() + QStringLiteral("/data/temp"));
    qlt::setProgramHome(koti.path());
    QDir::setCurrent(koti.path());
    try {
        kieli.lataa(QCoreApplication::applicationDirPath() + QStringLiteral("/../stage/data/lang/English.lang"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "no language texts (%s)\n", e.what());
    }
}

// The floor of opening a collection: its text member inflated into a buffer
// of koko bytes and its line ends found, nothing kept or converted. Returns
// the number of lines.
inline size_t pura_ja_laske_rivit(const QByteArray &pakattu, qsizetype koko)
{
    QByteArray teksti(koko, Qt::Uninitialized);
    uLongf pituus = uLongf(teksti.size());
    uncompress(reinterpret_cast<Bytef *>(teksti.data()), &pituus, reinterpret_cast<const Bytef *>(pakattu.constData()),
               uLong(pakattu.size()));
    size_t rivit = 0;
    const char *p = teksti.constData();
    const char *loppu = p + pituus;
    while (p < loppu) {
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(loppu - p)));
        if (!cr)
            cr = loppu;
        ++rivit;
        p = cr + 2;
    }
    return rivit;
}

} // namespace qlt::bench

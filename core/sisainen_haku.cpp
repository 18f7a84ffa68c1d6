#include "core/sisainen_haku.h"

#include "core/debugger.h"
#include "core/main_form_text.h"
#include "platform/ansi_case.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr int kSanojaEnintaan = 50;

// A diagnostic line that is written only while the debug list holds no line
// containing its mark, so that it shows once and not for every card.
void debuggaa_kerran(const QString &merkki, const QString &rivi)
{
    const TDebugLog &loki = debugLog();
    if (!loki.debug_enabled() && !loki.debug2file())
        return;
    for (const QString &l : loki.lines())
        if (l.contains(merkki))
            return;
    debuggaa(rivi);
}

quint64 kolmikko(const QChar *c)
{
    return (quint64(c[0].unicode()) << 32) | (quint64(c[1].unicode()) << 16) | quint64(c[2].unicode());
}

quint64 sekoita(quint64 avain)
{
    return avain * 0x9E3779B97F4A7C15ull;
}

int bitteja(size_t vahintaan)
{
    int b = 10;
    while ((size_t(1) << b) < vahintaan && b < 28)
        ++b;
    return b;
}

// Fills buckets by the keys of each card: avaimet(i, f) calls f with every
// key of card i. The buckets of all keys are worked out once, counted and
// then placed, so every bucket is one run of a single array. A card whose
// keys share a bucket is in it more than once; the look-up drops the copies.
template <typename Avaimet>
void tayta_korit(std::vector<int> &alku, std::vector<int> &kortit, int bitit, int viimeinen, Avaimet avaimet)
{
    const size_t koko = size_t(1) << bitit;
    const int siirto = 64 - bitit;
    alku.assign(koko + 1, 0);
    std::vector<quint32> korit;
    std::vector<size_t> rajat(size_t(std::max(viimeinen, 0)) + 2, 0);
    for (int i = 1; i <= viimeinen; ++i) {
        avaimet(i, [&](quint64 avain) {
            const auto k = quint32(sekoita(avain) >> siirto);
            korit.push_back(k);
            ++alku[k + 1];
        });
        rajat[size_t(i) + 1] = korit.size();
    }
    for (size_t k = 0; k < koko; ++k)
        alku[k + 1] += alku[k];
    kortit.resize(korit.size());
    std::vector<int> paikka(alku.begin(), alku.end() - 1);
    for (int i = 1; i <= viimeinen; ++i)
        for (size_t j = rajat[size_t(i)]; j < rajat[size_t(i) + 1]; ++j)
            kortit[size_t(paikka[korit[j]]++)] = i;
}

} // namespace

QStringList nimen_hakusanat(const QString &nimi)
{
    QString s = nimi;
    // "Finnish title - English title": the words come from what follows.
    if (const qsizetype viiva = s.indexOf(QStringLiteral("- ")); viiva >= 0)
        s = s.mid(viiva + 2);
    debuggaa_kerran(QStringLiteral("Search STR (vaihe#1)"),
                    QStringLiteral("Search STR (vaihe#1)=") + s + QStringLiteral("\\\\"));
    s = poista_sulkeet(s);
    debuggaa_kerran(QStringLiteral("Search STR (vaihe#2"),
                    QStringLiteral("Search STR (vaihe#2, eng. nimi poistettu)=") + s + QStringLiteral("\\\\"));

    QStringList sanat;
    const qsizetype n = s.size();
    qsizetype alku = 0;
    while (alku < n - 1 && sanat.size() < kSanojaEnintaan) {
        qsizetype loppu = s.indexOf(u' ', alku);
        if (loppu < 0)
            loppu = n;
        sanat << s.mid(alku, loppu - alku);
        const QString nro = QString::number(sanat.size());
        debuggaa_kerran(QStringLiteral("hakusana ") + nro + u'#',
                        QStringLiteral("hakusana ") + nro + QStringLiteral("#=") + sanat.last() + QStringLiteral("\\\\"));
        alku = loppu + 1;
    }
    return sanat;
}

bool nimet_tasmaavat(const QString &nimi, const QString &ehdokas)
{
    const QStringList sanat = nimen_hakusanat(nimi);
    return std::all_of(sanat.cbegin(), sanat.cend(), [&](const QString &sana) { return sisaltaa(sana, ehdokas); });
}

QString pienet_az(const QString &teksti)
{
    QString out = teksti;
    for (QChar &c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + 0x20));
    return out;
}

std::span<const int> TNimihakemisto::TKorit::kori(quint64 tiiviste) const
{
    if (alku.empty())
        return {};
    const size_t k = size_t(sekoita(tiiviste) >> (64 - bitit));
    return std::span<const int>(kortit).subspan(size_t(alku[k]), size_t(alku[k + 1] - alku[k]));
}

TNimihakemisto::TNimihakemisto(const TOmaList &lista)
{
    m_maara = lista.count();
    if (m_maara > 0) {
        m_eka = lista[0].tunniste;
        m_vika = lista[m_maara - 1].tunniste;
    }
    const int viimeinen = int(std::min(m_maara - 1, kHaettaviaKortteja));
    m_nimet.resize(size_t(std::max(viimeinen + 1, 1)));
    m_alut.assign(m_nimet.size() + 1, 0);
    qsizetype merkkeja = 0;
    for (int i = 1; i <= viimeinen; ++i) {
        m_nimet[size_t(i)] = lista[i].nimi;
        merkkeja += m_nimet[size_t(i)].size();
    }
    // One buffer for all the names: the index is built at a look-up, and
    // fifty thousand small strings would cost more than the rest of it.
    m_isot.resize(merkkeja);
    char16_t *ulos = reinterpret_cast<char16_t *>(m_isot.data());
    qsizetype paikka = 0;
    for (int i = 1; i <= viimeinen; ++i) {
        m_alut[size_t(i)] = paikka;
        for (const QChar c : m_nimet[size_t(i)])
            ulos[paikka++] = qlt::ansiUpper(c).unicode();
    }
    for (size_t i = size_t(std::max(viimeinen, 0)) + 1; i < m_alut.size(); ++i)
        m_alut[i] = paikka;
    // An empty list has no card: its index is the smallest one.
    m_tarkat.bitit = bitteja(size_t(std::max(viimeinen, 0)) * 2);
    tayta_korit(m_tarkat.alku, m_tarkat.kortit, m_tarkat.bitit, viimeinen,
                [this](int i, auto &&f) { f(quint64(qHash(iso(i)))); });
    m_kolmikot.bitit = bitteja(size_t(merkkeja) / 8);
    tayta_korit(m_kolmikot.alku, m_kolmikot.kortit, m_kolmikot.bitit, viimeinen, [this](int i, auto &&f) {
        const QStringView nimi = iso(i);
        for (qsizetype p = 0; p + 3 <= nimi.size(); ++p)
            f(kolmikko(nimi.data() + p));
    });
}

bool TNimihakemisto::ajan_tasalla(const TOmaList &lista) const
{
    if (lista.count() != m_maara)
        return false;
    return m_maara == 0 || (lista[0].tunniste == m_eka && lista[m_maara - 1].tunniste == m_vika);
}

std::span<const int> TNimihakemisto::harvin(const QString &iso) const
{
    std::span<const int> paras;
    bool loytyi = false;
    for (qsizetype p = 0; p + 3 <= iso.size(); ++p) {
        const std::span<const int> kori = m_kolmikot.kori(kolmikko(iso.constData() + p));
        if (kori.empty())
            return {};
        if (!loytyi || kori.size() < paras.size())
            paras = kori;
        loytyi = true;
    }
    return paras;
}

void TNimihakemisto::kaikki(std::vector<int> &out) const
{
    out.resize(m_nimet.size() - 1);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int(i + 1);
}

THakutulos TNimihakemisto::hae(const QString &nimi) const
{
    THakutulos tulos;
    if (nimi.size() < 2)
        return tulos;
    const QString pieni = pienet_az(nimi);
    for (const int i : m_tarkat.kori(quint64(qHash(QStringView(qlt::ansiUpperCase(nimi))))))
        if (pienet_az(m_nimet[size_t(i)]) == pieni)
            tulos.tarkat.push_back(i);
    if (nimi.size() < 3)
        return tulos;

    QStringList sanat = nimen_hakusanat(nimi);
    for (QString &sana : sanat)
        sana = qlt::ansiUpperCase(sana);
    const QString isonimi = qlt::ansiUpperCase(nimi);
    const bool tyhja_sana = std::any_of(sanat.cbegin(), sanat.cend(), [](const QString &s) { return s.isEmpty(); });

    // Cards that may match: those holding the rarest trigram of the words,
    // joined with those holding the rarest trigram of the whole name. Each
    // of them is then tested in full.
    std::vector<int> ehdokkaat;
    bool kaikki_ehdokkaina = sanat.isEmpty();
    std::optional<std::span<const int>> sanojen;
    if (!kaikki_ehdokkaina && !tyhja_sana) {
        bool pitka_sana = false;
        for (const QString &sana : sanat) {
            if (sana.size() < 3)
                continue;
            pitka_sana = true;
            const std::span<const int> kortit = harvin(sana);
            if (!sanojen || kortit.size() < sanojen->size())
                sanojen = kortit;
        }
        // Only short words: any card may hold them.
        kaikki_ehdokkaina = !pitka_sana;
    }
    if (kaikki_ehdokkaina) {
        kaikki(ehdokkaat);
    } else {
        const std::span<const int> koko_nimen = harvin(isonimi);
        const std::span<const int> sanojen_kortit = sanojen ? *sanojen : std::span<const int>();
        ehdokkaat.reserve(koko_nimen.size() + sanojen_kortit.size());
        std::set_union(koko_nimen.begin(), koko_nimen.end(), sanojen_kortit.begin(), sanojen_kortit.end(),
                       std::back_inserter(ehdokkaat));
        ehdokkaat.erase(std::unique(ehdokkaat.begin(), ehdokkaat.end()), ehdokkaat.end());
    }

    for (const int i : ehdokkaat) {
        const QStringView nimi_i = iso(i);
        const bool sanoin = !tyhja_sana
            && std::all_of(sanat.cbegin(), sanat.cend(), [&](const QString &s) { return nimi_i.contains(s); });
        if (sanoin || nimi_i.contains(isonimi))
            tulos.sanat.push_back(i);
    }
    return tulos;
}

namespace {
std::unique_ptr<TNimihakemisto> &hakemisto()
{
    static std::unique_ptr<TNimihakemisto> h;
    return h;
}
} // namespace

const TNimihakemisto &tietokannan_hakemisto()
{
    auto &h = hakemisto();
    if (!h || !h->ajan_tasalla(tietokanta))
        h = std::make_unique<TNimihakemisto>(tietokanta);
    return *h;
}

void pudota_tietokannan_hakemisto()
{
    hakemisto().reset();
}

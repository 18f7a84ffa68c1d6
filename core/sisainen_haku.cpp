#include "core/sisainen_haku.h"

#include "core/debugger.h"
#include "core/main_form_text.h"
#include "platform/ansi_case.h"

#include <algorithm>
#include <memory>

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

const std::vector<int> &tyhja_lista()
{
    static const std::vector<int> tyhja;
    return tyhja;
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

TNimihakemisto::TNimihakemisto(const TOmaList &lista)
{
    m_maara = lista.count();
    if (m_maara > 0) {
        m_eka = lista[0].tunniste;
        m_vika = lista[m_maara - 1].tunniste;
    }
    const int viimeinen = int(std::min(m_maara - 1, kHaettaviaKortteja));
    m_isot.resize(size_t(std::max(viimeinen + 1, 1)));
    m_tarkat.reserve(size_t(std::max(viimeinen, 0)));
    for (int i = 1; i <= viimeinen; ++i) {
        const QString &nimi = lista[i].nimi;
        m_isot[size_t(i)] = qlt::ansiUpperCase(nimi);
        m_tarkat[pienet_az(nimi)].push_back(i);
        const QString &iso = m_isot[size_t(i)];
        for (qsizetype p = 0; p + 3 <= iso.size(); ++p) {
            std::vector<int> &kortit = m_kolmikot[kolmikko(iso.constData() + p)];
            if (kortit.empty() || kortit.back() != i)
                kortit.push_back(i);
        }
    }
}

bool TNimihakemisto::ajan_tasalla(const TOmaList &lista) const
{
    if (lista.count() != m_maara)
        return false;
    return m_maara == 0 || (lista[0].tunniste == m_eka && lista[m_maara - 1].tunniste == m_vika);
}

const std::vector<int> &TNimihakemisto::harvin(const QString &iso) const
{
    const std::vector<int> *paras = nullptr;
    for (qsizetype p = 0; p + 3 <= iso.size(); ++p) {
        const auto it = m_kolmikot.find(kolmikko(iso.constData() + p));
        if (it == m_kolmikot.end())
            return tyhja_lista();
        if (!paras || it->second.size() < paras->size())
            paras = &it->second;
    }
    return paras ? *paras : tyhja_lista();
}

void TNimihakemisto::kaikki(std::vector<int> &out) const
{
    out.resize(m_isot.size() - 1);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int(i + 1);
}

THakutulos TNimihakemisto::hae(const QString &nimi) const
{
    THakutulos tulos;
    if (nimi.size() < 2)
        return tulos;
    if (const auto it = m_tarkat.find(pienet_az(nimi)); it != m_tarkat.end())
        tulos.tarkat = it->second;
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
    const std::vector<int> *sanojen = nullptr;
    if (!kaikki_ehdokkaina && !tyhja_sana) {
        bool pitka_sana = false;
        for (const QString &sana : sanat) {
            if (sana.size() < 3)
                continue;
            pitka_sana = true;
            const std::vector<int> &kortit = harvin(sana);
            if (!sanojen || kortit.size() < sanojen->size())
                sanojen = &kortit;
        }
        // Only short words: any card may hold them.
        kaikki_ehdokkaina = !pitka_sana;
    }
    if (kaikki_ehdokkaina) {
        kaikki(ehdokkaat);
    } else {
        const std::vector<int> &koko_nimen = harvin(isonimi);
        const std::vector<int> &sanojen_kortit = sanojen ? *sanojen : tyhja_lista();
        ehdokkaat.reserve(koko_nimen.size() + sanojen_kortit.size());
        std::set_union(koko_nimen.begin(), koko_nimen.end(), sanojen_kortit.begin(), sanojen_kortit.end(),
                       std::back_inserter(ehdokkaat));
    }

    for (const int i : ehdokkaat) {
        const QString &iso = m_isot[size_t(i)];
        const bool sanoin = !tyhja_sana
            && std::all_of(sanat.cbegin(), sanat.cend(), [&](const QString &s) { return iso.contains(s); });
        if (sanoin || iso.contains(isonimi))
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

/*
 * Keeps the program's shared card lists and frees the ones no longer needed. TOmaList owns its
 * cards through unique pointers, so a card keeps its address while the list is reordered, sorted
 * or grown. Cards pass between lists by take and add or insert. vapauta_kortit frees a small list
 * at once and a large one on a single background thread, and each handover first joins the
 * previous thread. tyhjenna_lista puts korttilista back to the dummy card alone.
 */
#include "core/database_code.h"

#include <algorithm>
#include <system_error>
#include <thread>

TOmaList korttilista;
TOmaList tietokanta;
int nykyinen_kortti = 1;
QString tietokanta_tiedosto;

namespace {

// Below this many cards a list is freed at once: a thread would cost more.
constexpr qsizetype kVapautaTaustalla = 2000;

// Holds at most one freeing thread at a time.
class Vapauttaja {
public:
    // Joining here keeps a still-joinable std::thread from calling std::terminate when the static
    // is destroyed at exit.
    ~Vapauttaja() { odota(); }
    void anna(TOmaList &&lista)
    {
        // Assigning to a joinable std::thread would call std::terminate, so the earlier list must
        // be freed first.
        odota();
        try {
            m_saie = std::thread([vanha = std::move(lista)]() mutable { vanha.clear(); });
        } catch (const std::system_error &) {
            // When no thread can be started, the freeing happens on the calling thread instead of
            // failing.
            lista.clear();
        }
    }
    void odota()
    {
        if (m_saie.joinable())
            m_saie.join();
    }

private:
    std::thread m_saie;
};

Vapauttaja &vapauttaja()
{
    static Vapauttaja v;
    return v;
}

} // namespace

void vapauta_kortit(TOmaList &&lista)
{
    // For example, 1999 cards are cleared inline and 2000 go to the thread.
    if (lista.count() < kVapautaTaustalla)
        lista.clear();
    else
        vapauttaja().anna(std::move(lista));
}

void odota_vapautus()
{
    vapauttaja().odota();
}

QString versio_teksti()
{
    return QString::number(versio, 'g', 10).replace(u',', u'.');
}

// Returned by the const operator[] for fields 1..8 while their block is absent, so reading never
// allocates.
const QString &TLisakentat::tyhja()
{
    static const QString tyhja;
    return tyhja;
}

quint64 TKortti::uusi_tunniste()
{
    static quint64 seuraava = 0;
    // Pre-increment makes the first card 1, so 0 is never a tunniste.
    return ++seuraava;
}

// Copies every data field except tunniste and rivimaara, which stay those of this object.
void TKortti::Assign(const TKortti &s)
{
    nimi = s.nimi;
    alkup_nimi = s.alkup_nimi;
    luokitus = s.luokitus;
    maa = s.maa;
    kasetilla = s.kasetilla;
    aani = s.aani;
    paanayttelijat = s.paanayttelijat;
    ohjaaja = s.ohjaaja;
    juoni = s.juoni;
    kommentit = s.kommentit;
    kuvasuhde = s.kuvasuhde;
    sijainti = s.sijainti;
    lainassa = s.lainassa;
    formaatti = s.formaatti;
    kesto = s.kesto;
    nauhan_pituus = s.nauhan_pituus;
    vuosi = s.vuosi;
    varit = s.varit;
    arvosana = s.arvosana;
    imdb_arvosana = s.imdb_arvosana;
    imdb_koodi = s.imdb_koodi;
    kansikuva = s.kansikuva;
    lisatieto_nimi = s.lisatieto_nimi;
    lisatieto = s.lisatieto;
    muistionakyma = s.muistionakyma;
    extrat = s.extrat;
    extra_info = s.extra_info;
    region = s.region;
    dvd_tyyppi = s.dvd_tyyppi;
    hae_kansi = s.hae_kansi;
    kansi_url = s.kansi_url;
    lainahistoria = s.lainahistoria;
}

TKortti &TOmaList::add(std::unique_ptr<TKortti> card)
{
    m_cards.push_back(std::move(card));
    return *m_cards.back();
}

TKortti &TOmaList::insert(qsizetype index, std::unique_ptr<TKortti> card)
{
    // index may be 0..count(); count() appends.
    auto it = m_cards.insert(m_cards.begin() + index, std::move(card));
    return **it;
}

void TOmaList::remove(qsizetype index)
{
    m_cards.erase(m_cards.begin() + index);
}

std::unique_ptr<TKortti> TOmaList::take(qsizetype index)
{
    // at() throws std::out_of_range on a bad index before anything is moved, leaving the list
    // unchanged.
    std::unique_ptr<TKortti> card = std::move(m_cards.at(size_t(index)));
    m_cards.erase(m_cards.begin() + index);
    return card;
}

void TOmaList::move(qsizetype from, qsizetype to)
{
    // to counts in the list after the removal: moving 1 to 3 in [A,B,C,D] gives [A,C,D,B].
    auto card = take(from);
    insert(to, std::move(card));
}

void TOmaList::clear()
{
    m_cards.clear();
}

void TOmaList::sort(const std::function<bool(const TKortti &, const TKortti &)> &less)
{
    // The dummy card at item 0 is sorted too, so less must keep it first for item 0 to stay the
    // dummy.
    std::stable_sort(m_cards.begin(), m_cards.end(),
                     [&](const auto &a, const auto &b) { return less(*a, *b); });
}

// Linear search by address; a card already taken out gives -1.
qsizetype TOmaList::indexOf(const TKortti *card) const
{
    for (size_t i = 0; i < m_cards.size(); ++i)
        if (m_cards[i].get() == card)
            return qsizetype(i);
    return -1;
}

std::unique_ptr<TKortti> luo_nollakortti()
{
    auto card = std::make_unique<TKortti>();
    card->nimi = QString::fromUtf16(kNollakorttiNimi);
    card->kasetilla = QStringLiteral("##");
    card->sijainti = QStringLiteral("##");
    return card;
}

void tyhjenna_lista()
{
    // The cards are freed on this thread, unlike with vapauta_kortit.
    korttilista.clear();
    korttilista.add(luo_nollakortti());
    nykyinen_kortti = 1;
}

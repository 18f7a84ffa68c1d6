#pragma once
// Movie cards and card lists.
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

// The nine labels or values of a card's additional fields. The first (the
// script) is kept in place; the other eight, empty on most cards, get their
// block only when one of them is written through the non-const operator[].
class TLisakentat {
public:
    static constexpr size_t kKoko = 9;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = std::ptrdiff_t;
        using pointer = const QString *;
        using reference = const QString &;
        const_iterator() = default;
        const_iterator(const TLisakentat *kentat, size_t i) : m_kentat(kentat), m_i(i) {}
        reference operator*() const { return (*m_kentat)[m_i]; }
        pointer operator->() const { return &(*m_kentat)[m_i]; }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator ennen = *this;
            ++m_i;
            return ennen;
        }
        friend bool operator==(const const_iterator &, const const_iterator &) = default;

    private:
        const TLisakentat *m_kentat = nullptr;
        size_t m_i = 0;
    };
    using iterator = const_iterator;
    using value_type = QString;
    using size_type = size_t;

    TLisakentat() = default;
    TLisakentat(const TLisakentat &toinen) : m_eka(toinen.m_eka) { kopioi_muut(toinen); }
    TLisakentat &operator=(const TLisakentat &toinen)
    {
        if (this != &toinen) {
            m_eka = toinen.m_eka;
            kopioi_muut(toinen);
        }
        return *this;
    }
    TLisakentat(TLisakentat &&) noexcept = default;
    TLisakentat &operator=(TLisakentat &&) noexcept = default;

    static constexpr size_t size() { return kKoko; }
    const QString &operator[](size_t i) const
    {
        Q_ASSERT(i < kKoko);
        if (i == 0)
            return m_eka;
        return m_muut ? (*m_muut)[i - 1] : tyhja();
    }
    QString &operator[](size_t i)
    {
        Q_ASSERT(i < kKoko);
        if (i == 0)
            return m_eka;
        if (!m_muut)
            m_muut = std::make_unique<Muut>();
        return (*m_muut)[i - 1];
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, kKoko}; }
    // Whether the block of the other eight is there.
    bool muut_varattu() const { return m_muut != nullptr; }

    friend bool operator==(const TLisakentat &a, const TLisakentat &b)
    {
        for (size_t i = 0; i < kKoko; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

private:
    using Muut = std::array<QString, kKoko - 1>;
    static const QString &tyhja();
    void kopioi_muut(const TLisakentat &toinen)
    {
        bool jotain = false;
        if (toinen.m_muut)
            for (const QString &s : *toinen.m_muut)
                jotain = jotain || !s.isEmpty();
        if (jotain)
            m_muut = std::make_unique<Muut>(*toinen.m_muut);
        else
            m_muut.reset();
    }

    QString m_eka;
    std::unique_ptr<Muut> m_muut;
};

// One movie card: plain data, copied field by field.
class TKortti {
public:
    QString nimi;
    QString alkup_nimi;
    QString luokitus;
    QString maa;
    QString kasetilla;
    QString aani;
    QString paanayttelijat;
    QString ohjaaja;
    QString juoni;
    QString kommentit;
    QString kuvasuhde;
    QString sijainti;
    QString lainassa;
    QString formaatti;
    QString kesto;
    QString nauhan_pituus;
    QString vuosi;
    QString varit;
    QString arvosana;
    QString imdb_arvosana;
    QString imdb_koodi;
    QString kansikuva;
    TLisakentat lisatieto_nimi;
    TLisakentat lisatieto;
    qint32 muistionakyma = 0;
    std::array<bool, 9> extrat{};
    QString extra_info;
    QString region;
    QString dvd_tyyppi;
    qint32 rivimaara = 53;
    bool hae_kansi = true;
    QString kansi_url;
    QStringList lainahistoria;
    // Identity of this card object for the run; Assign does not copy it, so
    // it tells a card from another one that took its place in a list.
    const quint64 tunniste = uusi_tunniste();

    TKortti() = default;
    // Cards are copied only through Assign, which leaves rivimaara alone.
    TKortti(const TKortti &) = delete;
    TKortti &operator=(const TKortti &) = delete;

    void Assign(const TKortti &source);

private:
    static quint64 uusi_tunniste();
};

// The cards of one collection. Item 0 is the dummy card; real cards are 1..count()-1.
class TOmaList {
public:
    bool muutettu = false;
    QString tiedoston_versio;

    qsizetype count() const { return qsizetype(m_cards.size()); }
    TKortti &at(qsizetype index) { return *m_cards.at(size_t(index)); }
    const TKortti &at(qsizetype index) const { return *m_cards.at(size_t(index)); }
    TKortti &operator[](qsizetype index) { return at(index); }
    const TKortti &operator[](qsizetype index) const { return at(index); }

    // Appends and returns the card, which the list now owns.
    TKortti &add(std::unique_ptr<TKortti> card);
    TKortti &insert(qsizetype index, std::unique_ptr<TKortti> card);
    void remove(qsizetype index);
    // Takes a card out of the list without freeing it.
    std::unique_ptr<TKortti> take(qsizetype index);
    void move(qsizetype from, qsizetype to);
    void clear();
    // Stable sort of the whole list with a less-than function.
    void sort(const std::function<bool(const TKortti &, const TKortti &)> &less);
    qsizetype indexOf(const TKortti *card) const;

private:
    std::vector<std::unique_ptr<TKortti>> m_cards;
};

// Name of the dummy card at item 0 of every list.
inline constexpr char16_t kNollakorttiNimi[] = u"Tämän kortin ei pitäisi näkyä missään";

// A card with the dummy card's values.
std::unique_ptr<TKortti> luo_nollakortti();

// The open collection, the shared movie database and the shown card (1-based).
extern TOmaList korttilista;
extern TOmaList tietokanta;
extern int nykyinen_kortti;

// Path of the open collection.
extern QString tietokanta_tiedosto;

// The program's version and its text with a point whatever the locale ("1.38").
inline constexpr double versio = 1.38;
QString versio_teksti();

// Resets korttilista to the dummy card alone and nykyinen_kortti to 1.
void tyhjenna_lista();

// Frees the cards of a list that is no longer used. Tens of thousands of
// cards take a good part of opening a collection to free, so a large list is
// freed on a thread of its own while the program goes on; the next call and
// the end of the program wait for it.
void vapauta_kortit(TOmaList &&lista);
// Waits until the cards handed to vapauta_kortit are freed.
void odota_vapautus();

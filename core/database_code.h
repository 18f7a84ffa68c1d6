#pragma once
// Movie cards and card lists.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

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
    std::array<QString, 9> lisatieto_nimi;
    std::array<QString, 9> lisatieto;
    qint32 muistionakyma = 0;
    std::array<bool, 9> extrat{};
    QString extra_info;
    QString region;
    QString dvd_tyyppi;
    qint32 rivimaara = 53;
    bool hae_kansi = true;
    QString kansi_url;
    QStringList lainahistoria;

    TKortti() = default;
    // Cards are copied only through Assign, which leaves rivimaara alone.
    TKortti(const TKortti &) = delete;
    TKortti &operator=(const TKortti &) = delete;

    void Assign(const TKortti &source);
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

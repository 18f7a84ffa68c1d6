#pragma once
// Looking a typed movie name up in the shared movie database: the word rule
// that decides whether a database name matches, and an index over the names
// of a card list that finds the same candidates, in the same order, as
// comparing the name with every card twice.
#include "core/database_code.h"

#include <QString>
#include <QStringList>
#include <span>
#include <vector>

// Cards past this index are never examined by a look-up.
inline constexpr qsizetype kHaettaviaKortteja = 80000;

// The words a typed name is matched by: the part after the first "- " with
// the parenthesised note cut off, split at blanks. A last word of one
// character is not used; two blanks in a row give an empty word, which
// matches nothing. No word at all matches every name.
QStringList nimen_hakusanat(const QString &nimi);

// True when every word of the typed name occurs in the database name, ignoring case.
bool nimet_tasmaavat(const QString &nimi, const QString &ehdokas);

// Lower case of the letters A to Z only: the exact pass compares names so.
QString pienet_az(const QString &teksti);

// The candidates of one look-up, as indices into the card list.
struct THakutulos {
    std::vector<int> tarkat; // exact pass: the name equal, letters A-Z in either case
    std::vector<int> sanat;  // word pass, in index order; may hold cards of the exact pass too
};

class TNimihakemisto {
public:
    TNimihakemisto() = default;
    explicit TNimihakemisto(const TOmaList &lista);

    THakutulos hae(const QString &nimi) const;
    // True while the list is the one indexed: same card objects at its ends
    // and the same count (the list is only ever emptied and read again).
    bool ajan_tasalla(const TOmaList &lista) const;
    qsizetype kortteja() const { return qsizetype(m_isot.size()); }

private:
    // Cards by a hash of a key, each bucket's cards in index order. Keys
    // that share a bucket only add candidates, which the full test drops.
    struct TKorit {
        std::vector<int> alku; // bucket b holds kortit[alku[b] .. alku[b + 1])
        std::vector<int> kortit;
        int bitit = 0;
        std::span<const int> kori(quint64 tiiviste) const;
    };
    // The shortest bucket among those of the trigrams of an upper-cased text
    // of three or more characters: a superset of the names holding the text.
    std::span<const int> harvin(const QString &iso) const;
    void kaikki(std::vector<int> &out) const;

    QStringView iso(int i) const
    {
        return QStringView(m_isot).mid(m_alut[size_t(i)], m_alut[size_t(i) + 1] - m_alut[size_t(i)]);
    }

    std::vector<QString> m_nimet; // as stored, index 0 unused
    QString m_isot;               // the upper-cased names one after another
    std::vector<qsizetype> m_alut; // card i's name starts at m_alut[i]
    TKorit m_tarkat;              // by the whole upper-cased name
    TKorit m_kolmikot;            // by each trigram of it
    quint64 m_eka = 0, m_vika = 0;
    qsizetype m_maara = 0;
};

// The index over tietokanta, built at the first look-up after each load.
const TNimihakemisto &tietokannan_hakemisto();
// Frees the index; the next look-up builds it again.
void pudota_tietokannan_hakemisto();

#pragma once
// One level of undo: a copy of the shown card as it was when it was first
// shown after a move.
#include "core/database_code.h"

#include <functional>

class TPeruuta_muutokset {
public:
    TPeruuta_muutokset();

    // Redisplays the current card after a restore; updatefields in the program.
    std::function<void()> paivita;

    void tallenna();
    void tallenna_jos_uusi();
    // Takes the given state of the shown card as the snapshot.
    void tallenna_tila(const TKortti &tila);
    // False when the snapshot belongs to another card than the shown one.
    bool palauta();

    // Runs a loan command (lending, returning). What it does to the loan of
    // the snapshot's card goes into the snapshot too, so an undo keeps the
    // loan, while a typed change of the loan fields is undone like any field.
    void lainauskomento(const std::function<void()> &komento);

    // The shown card let go of this cover file (a dropped picture took its
    // place). The file stays while the snapshot can give it back; otherwise
    // it is deleted now.
    void vapauta_kansi(const QString &kansikuva);
    // Deletes the let-go cover files that no card uses and, unless the
    // collection is closing, the snapshot cannot give back.
    void poista_vapautetut_kannet(bool sulkeutuu = false);

    const TKortti &kopio() const { return *m_kopio; }
    int indeksi() const { return m_indeksi; }

private:
    bool on_nykyisen() const;
    TKortti *kopion_kortti() const;

    std::unique_ptr<TKortti> m_kopio;
    int m_indeksi = 0;
    quint64 m_tunniste = 0; // identity of the card the copy was taken from
    QStringList m_vapautetut; // stored paths of let-go cover files
};

// A loan command run through the snapshot when there is one.
void lainauskomento(const std::function<void()> &komento);

extern std::unique_ptr<TPeruuta_muutokset> peruutus;

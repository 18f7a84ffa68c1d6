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

    const TKortti &kopio() const { return *m_kopio; }
    int indeksi() const { return m_indeksi; }

private:
    bool on_nykyisen() const;

    std::unique_ptr<TKortti> m_kopio;
    int m_indeksi = 0;
    quint64 m_tunniste = 0; // identity of the card the copy was taken from
};

extern std::unique_ptr<TPeruuta_muutokset> peruutus;

#pragma once
// What a change of the settings sets off in the main window.
#include "core/asetukset_form_code.h"

class TPaaikkunan_vaikutukset : public AsetusVaikutukset {
public:
    bool paaikkuna_nakyvissa() override;
    void lataa_ulkoasu() override;
    void piirra_paaikkuna() override;
    void updatefields() override;
    void pura_kaikki_kannet() override;
    void aseta_nakyma(int mode) override;
    QString vari_oletus() override;
    void nayta_asetukset(int sivu) override;
    void lopeta_ohjelma() override;
};

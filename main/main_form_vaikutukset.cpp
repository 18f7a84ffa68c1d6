#include "main/main_form_vaikutukset.h"

#include "main/asetukset_ikkuna.h"
#include "main/kokoelma_komennot.h"
#include "main/main_form_code.h"
#include "main/palvelut.h"
#include "platform/interaction.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

bool TPaaikkunan_vaikutukset::paaikkuna_nakyvissa()
{
    return Main_form && Main_form->isVisible();
}

void TPaaikkunan_vaikutukset::lataa_ulkoasu()
{
    // A broken skin is reported and the settings go on.
    if (Main_form)
        qlt::guarded([] { Main_form->lataa_ulkoasu(); });
}

void TPaaikkunan_vaikutukset::piirra_paaikkuna()
{
    if (Main_form)
        Main_form->update();
}

void TPaaikkunan_vaikutukset::updatefields()
{
    ::updatefields();
}

void TPaaikkunan_vaikutukset::pura_kaikki_kannet()
{
    if (palvelut().pura_kaikki_kannet)
        palvelut().pura_kaikki_kannet();
}

void TPaaikkunan_vaikutukset::aseta_nakyma(int mode)
{
    if (!Main_form)
        return;
    Main_form->valitse_nakyma(mode);
    if (Main_form->koukut.aseta_nakyma)
        Main_form->koukut.aseta_nakyma(false);
}

QString TPaaikkunan_vaikutukset::vari_oletus()
{
    if (!Main_form || Main_form->vari_kentta->count() == 0)
        return AsetusVaikutukset::vari_oletus();
    return Main_form->vari_kentta->itemText(0);
}

void TPaaikkunan_vaikutukset::lopeta_ohjelma()
{
    ::lopeta_ohjelma();
}

void TPaaikkunan_vaikutukset::nayta_asetukset(int sivu)
{
    // The settings redisplay the card when they are saved, cancelled or a
    // look option is ticked: what was typed into it is stored first, also
    // when another window opens the settings.
    if (Main_form)
        Main_form->tallenna_esilla_oleva();
    if (asetukset_ikkuna)
        asetukset_ikkuna->nayta(sivu);
}

/*
 * Fills three of the main window's hooks with lambdas that capture it by reference and pass it to
 * kysy_nauhan_pituus, nayta_tyhjaa_nauhaa and nayta_tarrat, so the main window must outlive the
 * hooks.
 */
#include "tapes/nauhaikkunat.h"

#include "main/main_form_code.h"
#include "tapes/syota_kas_pit_code.h"
#include "tapes/tarrat_form_code.h"
#include "tapes/tyhjaa_nauhaa_code.h"

void kytke_nauhaikkunat(TMain_form &paaikkuna)
{
    paaikkuna.komennot.kysy_nauhan_pituus = [&paaikkuna] { kysy_nauhan_pituus(&paaikkuna); };
    paaikkuna.ikkunat.tyhjaa_nauhaa_form = [&paaikkuna] { nayta_tyhjaa_nauhaa(&paaikkuna); };
    paaikkuna.ikkunat.tarrat_form = [&paaikkuna] { nayta_tarrat(&paaikkuna); };
}

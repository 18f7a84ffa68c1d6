#include "tapes/nauhaikkunat.h"

#include "main/main_form_code.h"
#include "tapes/syota_kas_pit_code.h"

void kytke_nauhaikkunat(TMain_form &paaikkuna)
{
    paaikkuna.komennot.kysy_nauhan_pituus = [&paaikkuna] { kysy_nauhan_pituus(&paaikkuna); };
}

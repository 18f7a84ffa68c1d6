#include "core/asetukset_form_code.h"

Tasetukset_store::Tasetukset_store() = default;

Tasetukset_store &asetukset_form()
{
    static Tasetukset_store store;
    return store;
}

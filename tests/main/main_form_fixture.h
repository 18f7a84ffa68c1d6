/*
 * Gives each test a fresh main window over two cards, "First" and "Second", with card 1 current,
 * the shipped English texts loaded, the program services reset, and minutes chosen in the
 * settings. TearDown destroys the window, then empties the shared card list and resets the
 * services again.
 */
#pragma once
// A main window over a small collection, with the shipped English texts.
#include "core/asetukset_form_code.h"
#include "core/database_code.h"
#include "core/lang_code.h"
#include "main/main_form_code.h"
#include "main/palvelut.h"
#include "platform/program_home.h"

#include "support/scripted_interaction.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace qlt::test {

inline void lataa_englanti()
{
    kieli.nollaa();
    kieli.lataa(qlt::homePath(QStringLiteral("data/lang/English.lang")));
}

inline TKortti &lisaa_kortti(const QString &nimi)
{
    auto k = std::make_unique<TKortti>();
    k->nimi = nimi;
    // The list takes the card over, and the returned reference lets callers set fields on the
    // stored card.
    return korttilista.add(std::move(k));
}

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        palvelut() = TOhjelman_palvelut{};
        lataa_englanti();
        asetukset_form().minuutteina.set(true);
        form = std::make_unique<TMain_form>();
        tyhjenna_lista();
        lisaa_kortti(QStringLiteral("First"));
        lisaa_kortti(QStringLiteral("Second"));
        nykyinen_kortti = 1;
        tietokanta_tiedosto = QStringLiteral("default.qlt");
        form->lataa_kielitiedot();
    }
    void TearDown() override
    {
        form.reset();
        korttilista.clear();
        korttilista.muutettu = false;
        palvelut() = TOhjelman_palvelut{};
    }

    std::unique_ptr<TMain_form> form;
};

} // namespace qlt::test
